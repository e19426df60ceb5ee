/*
 * Turns one PCM buffer into a display level between 0 and 1.
 */
#include "audio/AudioLevelMeter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace ondral {

std::optional<float> audioLevel(QByteArrayView int16Pcm)
{
    constexpr float kScale = 32767.0f;
    constexpr float kExponent = 0.7f;
    constexpr float kGain = 1.8f;
    constexpr float kCeiling = 1.0f;

    // Whole samples only: 5 bytes give 2 samples, 1 byte gives none and no level.
    const qsizetype count = int16Pcm.size() / 2;
    if (count == 0)
        return std::nullopt;
    float sum = 0.0f;
    for (qsizetype i = 0; i < count; ++i) {
        std::int16_t sample;
        std::memcpy(&sample, int16Pcm.data() + 2 * i, sizeof sample);  // the data need not be aligned
        const float scaled = static_cast<float>(sample) / kScale;
        sum += scaled * scaled;
    }
    const float rms = std::sqrt(sum / static_cast<float>(count));
    // For example, an RMS of 0.1 gives 0.1^0.7 ≈ 0.20, times 1.8 ≈ 0.36; an RMS of 1 gives 1.8,
    // capped to 1.
    const float level = std::pow(rms, kExponent) * kGain;
    return std::isnan(level) ? kCeiling : std::min(level, kCeiling);
}

}  // namespace ondral
