/*
 * Maps each preset to fixed strings through one static table indexed by the enum's value, and
 * converts presets to and from their raw text for JSON. Reverse lookups walk
 * allTranscriptionPresets() and compare with rawValue(), so encoding and decoding use the same
 * strings.
 */
#include "dictation/TranscriptionPreset.h"

#include "core/DecodingError.h"

namespace ondral {

namespace {

struct PresetInfo {
    const char* raw;
    const char* displayName;
    const char* icon;
    const char* description;
};

const PresetInfo& info(TranscriptionPreset preset)
{
    // Rows are found by the enumerator's integer value, so they must stay in the enum's order:
    // Grammar is 1 and reads the second row, "grammar". A new enumerator needs a new row here and
    // a larger array, or the index runs past the end.
    static const std::array<PresetInfo, 4> table{{
        {"raw", "None", "text.alignleft", "No processing"},
        {"grammar", "Correct Grammar", "checkmark.circle", "Fix spelling and grammar, preserve structure"},
        {"email", "Professional Email", "envelope", "Format as professional business email"},
        {"meeting", "Meeting Notes", "person.3", "Extract participants, decisions, action items"},
    }};
    return table[static_cast<size_t>(preset)];
}

}  // namespace

QString rawValue(TranscriptionPreset preset)
{
    // Every table text is plain ASCII, so reading it as Latin-1 leaves it unchanged.
    return QString::fromLatin1(info(preset).raw);
}

QString displayName(TranscriptionPreset preset)
{
    return QString::fromLatin1(info(preset).displayName);
}

QString icon(TranscriptionPreset preset)
{
    return QString::fromLatin1(info(preset).icon);
}

QString description(TranscriptionPreset preset)
{
    return QString::fromLatin1(info(preset).description);
}

bool requiresCloudProcessing(TranscriptionPreset preset)
{
    return preset != TranscriptionPreset::Raw;
}

std::optional<TranscriptionPreset> transcriptionPresetFromRawValue(const QString& raw)
{
    // A linear search over the four presets with an exact comparison, so "Grammar" or " grammar"
    // yields nullopt.
    for (TranscriptionPreset preset : allTranscriptionPresets()) {
        if (rawValue(preset) == raw)
            return preset;
    }
    return std::nullopt;
}

const std::array<TranscriptionPreset, 4>& allTranscriptionPresets()
{
    static const std::array<TranscriptionPreset, 4> all{TranscriptionPreset::Raw, TranscriptionPreset::Grammar,
                                                        TranscriptionPreset::Email, TranscriptionPreset::Meeting};
    return all;
}

QJsonValue toJson(TranscriptionPreset preset)
{
    return rawValue(preset);
}

TranscriptionPreset transcriptionPresetFromJson(const QJsonValue& value)
{
    // A null, a number or an object stops here, before any lookup, as a type mismatch.
    if (!value.isString())
        throw DecodingError::typeMismatch(QStringLiteral("preset"), QStringLiteral("a string"));
    const auto preset = transcriptionPresetFromRawValue(value.toString());
    if (!preset) {
        // A string that is not one of the four raw values, such as "Email", lands here, with the
        // offending text quoted in the message.
        throw DecodingError::dataCorrupted(
            QStringLiteral("preset"),
            QStringLiteral("Cannot initialize TranscriptionPreset from invalid String value %1").arg(value.toString()));
    }
    return *preset;
}

}  // namespace ondral
