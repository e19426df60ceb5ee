#pragma once

#include <QByteArrayView>

#include <optional>

namespace ondral {

// The level of one buffer of signed 16-bit PCM: the root mean square of the
// samples (full scale 32767) raised to 0.7, times 1.8, at most 1.0. A buffer
// without a whole sample has no level (the shown level stays as it was). An
// odd last byte is ignored.
std::optional<float> audioLevel(QByteArrayView int16Pcm);

}  // namespace ondral
