#pragma once

#include <QJsonValue>
#include <QString>

#include <array>
#include <optional>

namespace ondral {

// The container kind of an audio file; the raw value is also its file extension.
enum class AudioFormat { Wav, Mp3, M4a, Aiff, Caf };

QString rawValue(AudioFormat format);
// Exact, case-sensitive match of a raw value.
std::optional<AudioFormat> audioFormatFromRawValue(const QString& raw);
const std::array<AudioFormat, 5>& allAudioFormats();

// Coded as its raw value; decoding anything else throws DecodingError.
QJsonValue toJson(AudioFormat format);
AudioFormat audioFormatFromJson(const QJsonValue& value);

}  // namespace ondral
