/*
 * Names each audio container by its lower-case extension and codes it to and from JSON as that
 * string. Decoding goes through audioFormatFromRawValue(), which compares against the raw value of
 * every entry in allAudioFormats(), so a format reaches JSON decoding only if it is listed there.
 */
#include "audio/AudioFormat.h"

#include "core/DecodingError.h"

namespace ondral {

const std::array<AudioFormat, 5>& allAudioFormats()
{
    // The list fixes the order in which raw values are matched.
    static const std::array<AudioFormat, 5> formats{AudioFormat::Wav, AudioFormat::Mp3, AudioFormat::M4a,
                                                    AudioFormat::Aiff, AudioFormat::Caf};
    return formats;
}

QString rawValue(AudioFormat format)
{
    switch (format) {
    case AudioFormat::Wav:
        return QStringLiteral("wav");
    case AudioFormat::Mp3:
        return QStringLiteral("mp3");
    case AudioFormat::M4a:
        return QStringLiteral("m4a");
    case AudioFormat::Aiff:
        return QStringLiteral("aiff");
    case AudioFormat::Caf:
        return QStringLiteral("caf");
    }
    return {};
}

std::optional<AudioFormat> audioFormatFromRawValue(const QString& raw)
{
    for (AudioFormat format : allAudioFormats()) {
        // A case-sensitive comparison, so "WAV" finds no format.
        if (rawValue(format) == raw)
            return format;
    }
    return std::nullopt;
}

QJsonValue toJson(AudioFormat format)
{
    return rawValue(format);
}

AudioFormat audioFormatFromJson(const QJsonValue& value)
{
    // A number, null or object fails here before any lookup.
    if (!value.isString())
        throw DecodingError::typeMismatch(QStringLiteral("format"), QStringLiteral("a string"));
    const auto format = audioFormatFromRawValue(value.toString());
    // A string naming no listed format fails with that string quoted in the message.
    if (!format)
        throw DecodingError::dataCorrupted(QStringLiteral("format"),
                                           QStringLiteral("Unknown audio format \"%1\"").arg(value.toString()));
    return *format;
}

}  // namespace ondral
