/*
 * Computes the waveform's numbers: how many bars fit a width, the level history resampled and
 * shaped to one value per bar, the live energy and each bar's animated amplitude. A per-index
 * scatter value gives every bar a fixed offset, used both in resampling and in the animation.
 * LevelHistory is the fixed-length buffer the levels come from.
 */
#include "overlay/WaveformMath.h"

#include <algorithm>
#include <cmath>

namespace ondral::waveform {

namespace {

// Each bar's fixed place in a scattered pattern that repeats every 100 bars.
double scatter(int index)
{
    // 137 mod 100 is 37, so successive indices step 0.37 around the unit interval (0, 0.37, 0.74,
    // 0.11); the long long product keeps large indices from overflowing.
    return static_cast<double>((static_cast<long long>(index) * 137) % 100) / 100.0;
}

}  // namespace

int barCount(double width, double barWidth, double barSpacing)
{
    // Adding one spacing counts the last bar without a gap after it: width 100, bar 3 and spacing
    // 2 give floor(102 / 5) = 20.
    const double quotient = std::floor((width + barSpacing) / (barWidth + barSpacing));
    if (!std::isfinite(quotient))
        return kMinimumBars;
    return static_cast<int>(std::clamp(quotient, double(kMinimumBars), double(kMaximumBars)));
}

std::vector<float> processedLevels(std::span<const float> levels, int barCount, bool isRecording, bool isProcessing)
{
    if (barCount < 1)
        return {};
    const auto n = static_cast<std::size_t>(barCount);
    if (levels.empty())
        return std::vector<float>(n, isProcessing ? 0.35f : isRecording ? 0.1f : 0.08f);

    // n = 30 keeps the newest 60 levels, n = 10 keeps 40 and n = 100 keeps 200.
    const std::size_t keep = std::max<std::size_t>(40, std::min<std::size_t>(2 * n, 200));
    const std::span<const float> kept = levels.size() > keep ? levels.last(keep) : levels;
    const std::size_t m = kept.size();
    if (m == n)
        return {kept.begin(), kept.end()};

    std::vector<float> result(n);
    const float denominator = static_cast<float>(std::max<std::size_t>(n, 2) - 1);
    for (std::size_t i = 0; i < n; ++i) {
        // p maps bar i linearly onto the kept levels, the first bar to the oldest and the last bar
        // to the newest, and k keeps the final bar in range; with n = 1 the denominator is 1 and
        // the only bar reads kept[0].
        const float p = static_cast<float>(i) / denominator * static_cast<float>(m - 1);
        const auto j = static_cast<std::size_t>(std::floor(p));
        const std::size_t k = std::min(j + 1, m - 1);
        const float value = kept[j] + (p - static_cast<float>(j)) * (kept[k] - kept[j]);
        const float factor = static_cast<float>(scatter(static_cast<int>(i))) * 0.3f + 0.85f;
        const float shaped = std::pow(value * factor, 1.3f);
        // Written so that a value that is not a number rests at 0.
        result[i] = shaped > 0.0f ? std::min(shaped, 0.9f) : 0.0f;
    }
    return result;
}

double liveEnergy(std::span<const float> levels, bool isRecording, bool isProcessing)
{
    if (isProcessing)
        return 0.35;
    if (!isRecording)
        return 0.08;
    const double newest = levels.empty() ? 0.0 : levels.back();
    const double energy = std::min(0.7 * std::pow(newest, 1.5), 0.75);
    // A newest level of 0.5 gives 0.7 x 0.354 = 0.247; below about 0.27 the floor of 0.1 applies.
    return energy > 0.1 ? energy : 0.1;
}

double barAmplitude(int index, double level, double phase, double energy, bool isRecording)
{
    const double i = index;
    const double r = scatter(index);
    const double wave = 0.6 + 0.2 * std::sin(0.4 * i + 1.2 * phase) + 0.15 * std::sin(0.8 * i + 0.7 * phase) +
                        0.1 * std::sin(0.3 * i + 1.8 * phase);
    const double envelope = 0.7 + 0.3 * std::sin(6.28 * r + 0.5 * phase);
    const double base = (0.3 * (0.4 * r + 0.3) + 0.3 * energy + 0.4 * level) * envelope;
    const double shaped = std::pow(base, 0.85);
    const double sparkle = 0.02 * std::sin(3.14 * r + 1.3 * i + 2.5 * phase);
    const double lift = isRecording ? 0.03 * r + 0.02 : 0.0;
    const double amplitude = lift + wave * shaped + sparkle;
    // Written so that a value that is not a number rests at 0.
    return amplitude > 0.0 ? std::min(amplitude, 1.0) : 0.0;
}

}  // namespace ondral::waveform

namespace ondral {

LevelHistory::LevelHistory(int length) : levels_(static_cast<std::size_t>(std::max(length, 0)), 0.0f) {}

float LevelHistory::sanitized(float level)
{
    return std::isnan(level) ? 0.0f : std::clamp(level, 0.0f, 1.0f);
}

void LevelHistory::push(float level)
{
    if (levels_.empty())
        return;
    // Rotating by one moves the oldest level to the back, where the new value overwrites it, so
    // the length never changes.
    std::rotate(levels_.begin(), levels_.begin() + 1, levels_.end());
    levels_.back() = sanitized(level);
}

void LevelHistory::reset()
{
    std::fill(levels_.begin(), levels_.end(), 0.0f);
}

}  // namespace ondral
