#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <array>
#include <optional>

namespace ondral {

// A built-in style in which a finished transcript is rewritten before it is
// pasted. `Raw` leaves the text alone; the others are applied by the backend.
enum class TranscriptionPreset { Raw, Grammar, Email, Meeting };

QString rawValue(TranscriptionPreset preset);  // "raw", "grammar", "email", "meeting"
QString displayName(TranscriptionPreset preset);
QString icon(TranscriptionPreset preset);  // a symbol name, mapped to a themed icon by the views
QString description(TranscriptionPreset preset);
// True for every preset but Raw.
bool requiresCloudProcessing(TranscriptionPreset preset);

// Exact, case-sensitive match of a raw value.
std::optional<TranscriptionPreset> transcriptionPresetFromRawValue(const QString& raw);
// Raw, Grammar, Email, Meeting: the order of every list of built-in presets and of cycling.
const std::array<TranscriptionPreset, 4>& allTranscriptionPresets();

// Coded as the bare raw value. Decoding throws DecodingError (TypeMismatch for
// a non-string, DataCorrupted for an unknown raw value).
QJsonValue toJson(TranscriptionPreset preset);
TranscriptionPreset transcriptionPresetFromJson(const QJsonValue& value);

}  // namespace ondral
