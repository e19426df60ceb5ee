/*
 * Tests the audio value types and their errors with no sound hardware. Each case constructs a
 * value and checks its range validation, its error codes and exact user-facing texts, and its JSON
 * encoding. Decoding is expected to accept values the constructors reject, so stored data is never
 * revalidated. The only shared helper used is pcm, which builds sample buffers for the level
 * meter. A real file in a temporary directory backs the file-size test. The tests share no state.
 */
#include "audio/AudioDevice.h"
#include "audio/AudioDevicePermissions.h"
#include "audio/AudioFormat.h"
#include "audio/AudioLevelMeter.h"
#include "audio/AudioRecorderError.h"
#include "audio/AudioRecording.h"
#include "audio/Duration.h"
#include "audio/RecordingFiles.h"
#include "audio/TranscriptionText.h"
#include "core/DecodingError.h"

#include "AudioTestSupport.h"

#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ondral;

namespace {

// Malformed JSON gives an empty object rather than throwing, so a broken literal shows up as a
// failed expectation in the test that uses it.
QJsonObject parse(const QByteArray& json)
{
    return QJsonDocument::fromJson(json).object();
}

TEST(Duration, ValidatesRangeAndNamesTheMaximumInItsError)
{
    // The error is empty for values that must be accepted.
    struct Case {
        double seconds;
        std::optional<DurationError::Code> error;
    };
    // The accepted range is 0 to 3600 inclusive. NaN must be rejected with the NegativeValue code
    // rather than accepted.
    const std::vector<Case> cases{
        {0.0, std::nullopt},
        {3600.0, std::nullopt},
        {-0.5, DurationError::Code::NegativeValue},
        {std::numeric_limits<double>::quiet_NaN(), DurationError::Code::NegativeValue},
        {3600.001, DurationError::Code::ExceedsMaximum},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        // If construction succeeds, the case must expect no error, and the stored seconds must
        // equal the input exactly. If it throws, ASSERT_TRUE ends the test at the first case that
        // should not have thrown.
        try {
            EXPECT_EQ(Duration(c.seconds).seconds(), c.seconds);
            EXPECT_FALSE(c.error);
        } catch (const DurationError& error) {
            ASSERT_TRUE(c.error);
            EXPECT_EQ(error.code(), *c.error);
        }
    }
    // FAIL() runs only if construction does not throw.
    try {
        Duration(3600.001);
        FAIL();
    } catch (const DurationError& error) {
        EXPECT_EQ(error.maximumSeconds(), 3600.0);  // the maximum, not the offending value
        // The 3600 s maximum is worded as 60 minutes.
        EXPECT_EQ(error.errorDescription(), "Duration exceeds maximum allowed time of 60 minutes");
    }
    EXPECT_EQ(DurationError::negativeValue().errorDescription(), "Duration cannot be negative");
    EXPECT_EQ(DurationError::negativeResult().errorDescription(), "Duration calculation resulted in negative value");
}

TEST(Duration, ComparesAndHashesBySecondsAndDecodesWithoutValidation)
{
    EXPECT_LT(Duration(1.5), Duration(2.0));
    EXPECT_GE(Duration(2.0), Duration(2.0));
    // -0.0 equals 0.0 as a double, and unchecked skips validation. The hashes must match too, so
    // that equal values fall in the same hash bucket.
    EXPECT_EQ(Duration(0.0), Duration::unchecked(-0.0));
    EXPECT_EQ(qHash(Duration(0.0)), qHash(Duration::unchecked(-0.0)));

    // Decoding accepts negative and above-maximum seconds; only a value of the wrong JSON type,
    // such as the string "2", throws.
    EXPECT_EQ(Duration::fromJson(parse(R"({"seconds": -3})")).seconds(), -3.0);
    EXPECT_EQ(Duration::fromJson(parse(R"({"seconds": 7200})")).seconds(), 7200.0);
    EXPECT_EQ(Duration(2.5).toJson(), parse(R"({"seconds": 2.5})"));
    EXPECT_THROW(Duration::fromJson(parse(R"({"seconds": "2"})")), DecodingError);
}

TEST(TranscriptionText, TrimsAndCountsUserPerceivedCharacters)
{
    EXPECT_EQ(TranscriptionText(QStringLiteral("  hello \n")).content(), "hello");
    // U+2028, U+00A0 and U+0085 at the ends count as whitespace and are trimmed.
    EXPECT_EQ(TranscriptionText(QStringLiteral("\u2028a  b\u00a0\u0085")).content(), "a  b");  // inner blanks stay
    try {
        // Text made only of whitespace is empty after trimming, so it is refused.
        TranscriptionText(QStringLiteral(" \t\n \r"));
        FAIL();
    } catch (const TranscriptionTextError& error) {
        EXPECT_EQ(error.code(), TranscriptionTextError::Code::Empty);
        EXPECT_EQ(error.errorDescription(), "Transcription text cannot be empty");
    }

    const QString limit(50000, QLatin1Char('a'));
    // The length is measured after trimming, so the two surrounding spaces do not push 50000
    // characters over the limit.
    EXPECT_EQ(TranscriptionText(QStringLiteral(" ") + limit + QStringLiteral(" ")).content().size(), 50000);
    try {
        TranscriptionText(limit + QStringLiteral("b"));
        FAIL();
    } catch (const TranscriptionTextError& error) {
        EXPECT_EQ(error.code(), TranscriptionTextError::Code::TooLong);
        // The error carries the measured count and the limit; both appear in its description.
        EXPECT_EQ(error.count(), 50001);
        EXPECT_EQ(error.maximum(), 50000);
        EXPECT_EQ(error.errorDescription(), "Transcription text is too long (50001 characters, maximum 50000)");
    }

    // A family emoji is seven code points and one character; a flag after other emoji stays one.
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466");
    // The family counts as 1, the thumbs-up as 1, and the two regional indicators as one flag,
    // giving 3.
    EXPECT_EQ(graphemeCount(family + QStringLiteral("\U0001F44D\U0001F1E9\U0001F1EA")), 3);
    // The limit counts graphemes, not UTF-16 units. Each family is 11 units (four surrogate pairs
    // and three joiners), so 550000 units are accepted.
    EXPECT_EQ(TranscriptionText(family.repeated(50000)).content().size(), family.size() * 50000);
    EXPECT_THROW(TranscriptionText(family.repeated(50001)), TranscriptionTextError);
}

TEST(TranscriptionText, CodesAsContentAndDecodesWithoutValidation)
{
    EXPECT_EQ(TranscriptionText(QStringLiteral("hi")).toJson(), parse(R"({"content": "hi"})"));
    // Decoding keeps empty and untrimmed content that the constructor would refuse or trim.
    EXPECT_EQ(TranscriptionText::fromJson(parse(R"({"content": ""})")).content(), "");
    EXPECT_EQ(TranscriptionText::fromJson(parse(R"({"content": "  x "})")).content(), "  x ");
    EXPECT_EQ(TranscriptionText(QStringLiteral("a")), TranscriptionText::unchecked(QStringLiteral("a")));
}

TEST(AudioFormat, RawValuesMatchExactlyInDeclarationOrder)
{
    QStringList raw;
    // allAudioFormats gives the declaration order; the raw values must be exactly these lowercase
    // strings.
    for (AudioFormat format : allAudioFormats())
        raw << rawValue(format);
    EXPECT_EQ(raw, (QStringList{"wav", "mp3", "m4a", "aiff", "caf"}));
    EXPECT_EQ(audioFormatFromRawValue(QStringLiteral("m4a")), AudioFormat::M4a);
    // Lookup is case-sensitive.
    EXPECT_EQ(audioFormatFromRawValue(QStringLiteral("M4A")), std::nullopt);
    EXPECT_EQ(audioFormatFromJson(QJsonValue(QStringLiteral("caf"))), AudioFormat::Caf);
    // In JSON an unknown raw value throws, while audioFormatFromRawValue returns nothing for it.
    EXPECT_THROW(audioFormatFromJson(QJsonValue(QStringLiteral("ogg"))), DecodingError);
}

TEST(AudioRecording, ValidatesUrlThenSampleRateAndDerivesTheFormat)
{
    try {
        // The rate 0 is also invalid here, so the InvalidFileURL code shows that the URL is
        // checked before the sample rate.
        AudioRecording(QUrl(QStringLiteral("https://example.com/a.m4a")), Duration(2.0), 0.0, 1);
        FAIL();
    } catch (const AudioRecordingError& error) {
        EXPECT_EQ(error.code(), AudioRecordingError::Code::InvalidFileURL);
    }
    try {
        AudioRecording(QUrl::fromLocalFile(QStringLiteral("/tmp/a.m4a")), Duration(2.0), 0.0, 1);
        FAIL();
    } catch (const AudioRecordingError& error) {
        EXPECT_EQ(error.code(), AudioRecordingError::Code::InvalidSampleRate);
        // Rates are printed with one decimal, so 0 reads "0.0".
        EXPECT_EQ(error.errorDescription(), "Invalid sample rate: 0.0");
    }

    // The format follows the extension case-insensitively. An unknown extension, or none at all,
    // falls back to Wav.
    const std::vector<std::pair<QString, AudioFormat>> formats{
        {"/tmp/a.m4a", AudioFormat::M4a}, {"/tmp/a.CAF", AudioFormat::Caf}, {"/tmp/a.Mp3", AudioFormat::Mp3},
        {"/tmp/a.ogg", AudioFormat::Wav}, {"/tmp/recording", AudioFormat::Wav}, {"/tmp/a.aiff", AudioFormat::Aiff}};
    for (const auto& [path, format] : formats) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(AudioRecording(QUrl::fromLocalFile(path), Duration(1.0), 16000.0, 1).format(), format);
    }
}

TEST(AudioRecording, ErrorDescriptions)
{
    // Rates keep one decimal even for whole numbers, and a file URL appears as its local path with
    // the space unescaped. The two finalized-session texts differ.
    const std::vector<std::pair<AudioRecordingError, QString>> cases{
        {AudioRecordingError::invalidSampleRate(16000.0), "Invalid sample rate: 16000.0"},
        {AudioRecordingError::invalidSampleRate(-44.1), "Invalid sample rate: -44.1"},
        {AudioRecordingError::invalidChannelCount(0), "Invalid channel count: 0"},
        {AudioRecordingError::fileNotFound(QUrl::fromLocalFile("/tmp/x y.m4a")), "Audio file not found: /tmp/x y.m4a"},
        {AudioRecordingError::sampleRateTooLow(8000.0), "Sample rate too low for transcription: 8000.0 Hz"},
        {AudioRecordingError::invalidFileURL(), "Invalid file URL"},
        {AudioRecordingError::zeroDuration(), "Audio recording has zero duration"},
        {AudioRecordingError::emptyFile(), "Audio file is empty"},
        {AudioRecordingError::sessionFinalized(), "Recording session already finalized"},
        {AudioRecordingError::sessionAlreadyFinalized(), "Session was already finalized"},
    };
    for (const auto& [error, text] : cases)
        EXPECT_EQ(error.errorDescription(), text);
}

TEST(AudioRecording, FileSizeAndDeleteToleratesAMissingFile)
{
    // The directory and its contents are removed when it goes out of scope.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("take.m4a"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1234, 'x'));
    file.close();
    // 32000 is the bit rate, the fifth constructor argument, in the same place it is encoded after
    // channels below.
    const AudioRecording recording(QUrl::fromLocalFile(path), Duration(1.0), 16000.0, 1, 32000);
    // fileSize reads the size from disk, not from the recording.
    EXPECT_EQ(recording.fileSize(), 1234);
    // deleteFile works on a const recording. After removal fileSize reports 0, and a second delete
    // must not throw.
    recording.deleteFile();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(recording.fileSize(), 0);
    EXPECT_NO_THROW(recording.deleteFile());
}

TEST(AudioRecording, CodesEveryFieldAndDecodesWithoutValidation)
{
    const QUuid id = QUuid::fromString(QStringLiteral("1F2E3D4C-0000-4000-8000-000000000001"));
    // createdAt is encoded as seconds since a reference instant, and the expected JSON pins this
    // moment at 60, one minute past it.
    const QDateTime created(QDate(2001, 1, 1), QTime(0, 1), Qt::UTC);
    const AudioRecording recording(QUrl::fromLocalFile(QStringLiteral("/tmp/r 1.m4a")), Duration(2.5), 16000.0, 1,
                                   32000, id, created);
    // The string is compared exactly, so key order and compact form matter. The space in the path
    // is percent-encoded, and 16000.0 is written as 16000.
    EXPECT_EQ(recording.toJson(),
              R"({"id":"1F2E3D4C-0000-4000-8000-000000000001","fileURL":"file:///tmp/r%201.m4a","duration":{"seconds":2.5},)"
              R"("format":"m4a","createdAt":60,"sampleRate":16000,"channels":1,"bitRate":32000})");
    // A round trip through JSON must give an equal recording.
    EXPECT_EQ(AudioRecording::fromJson(parse(recording.toJson())), recording);

    // Equality includes the bit rate. Without one, the key is left out, and decoding restores
    // nothing.
    const AudioRecording withoutBitRate(recording.fileURL(), recording.duration(), 16000.0, 1, std::nullopt, id, created);
    EXPECT_NE(withoutBitRate, recording);
    EXPECT_FALSE(withoutBitRate.toJson().contains("bitRate"));
    EXPECT_EQ(AudioRecording::fromJson(parse(withoutBitRate.toJson())).bitRate(), std::nullopt);

    // Decoding takes what it is given: a web URL, a rate of 0 and a format that does not match the name.
    const AudioRecording odd = AudioRecording::fromJson(parse(
        R"({"id":"1F2E3D4C-0000-4000-8000-000000000001","fileURL":"https://example.com/a.wav","duration":{"seconds":-1},)"
        R"("format":"caf","createdAt":0,"sampleRate":0,"channels":0})"));
    EXPECT_EQ(odd.format(), AudioFormat::Caf);
    EXPECT_EQ(odd.sampleRate(), 0.0);
    EXPECT_EQ(odd.duration().seconds(), -1.0);
    // An id that is not a UUID, with every other key missing, must throw DecodingError.
    EXPECT_THROW(AudioRecording::fromJson(parse(R"({"id":"nope"})")), DecodingError);
}

TEST(AudioRecorderError, TextsOfEveryCase)
{
    using Code = AudioRecorderError::Code;
    // Each case pairs an error with its three texts.
    struct Case {
        AudioRecorderError error;
        const char* description;
        const char* reason;
        const char* suggestion;
    };
    // Durations show one decimal (0.44 → 0.4, 301.27 → 301.3). File sizes are in millions of
    // bytes: 52428801 → 53MB and 52428800 → 52MB. Storage figures use 1024-based units: 180000 /
    // 1024 = 175.78 → 175.7 kB, and 1275000 / 1048576 = 1.22 → 1.3 MB.
    const std::vector<Case> cases{
        {AudioRecorderError::recordingTooShort(0.44), "Recording too short: 0.4s",
         "Recording duration is below the minimum threshold.", "Record for at least one second."},
        {AudioRecorderError::recordingTooLong(301.27), "Recording too long: 301.3s",
         "Recording duration exceeded the maximum allowed time.", "Stop recording before recording limit."},
        {AudioRecorderError::fileTooLarge(52428801, 52428800), "File too large: 53MB (maximum: 52MB)",
         "The recorded file exceeds the maximum upload size.", "Try using a shorter recording or lower quality settings."},
        {AudioRecorderError(Code::PermissionDenied), "Microphone access denied",
         "Ondral needs permission to access your microphone.",
         "Allow microphone access in your desktop's privacy or sound settings."},
        {AudioRecorderError(Code::NotRecording), "Not currently recording", "No active recording session found.",
         "Start a new recording using the keyboard shortcut or the tray menu."},
        {AudioRecorderError(Code::RecordingFailed), "Failed to start recording",
         "The audio capture system could not be initialized.", "Try again. If the problem persists, restart Ondral."},
        {AudioRecorderError(Code::StorageUnavailable), "Unable to access storage location",
         "Cannot write to the recordings directory.",
         "Check disk space and permissions for the recordings folder."},
        {AudioRecorderError(Code::ReadingFailed), "Failed to read audio file",
         "The recorded audio file could not be accessed.", "Try recording again. The file may have been corrupted."},
        {AudioRecorderError(Code::InvalidFormat), "Invalid audio format", "The audio format is not supported.",
         "Use a different audio input device or check your audio settings."},
        {AudioRecorderError(Code::DeviceUnavailable), "Selected audio device is not available",
         "The selected microphone is disconnected or in use.",
         "Check your microphone connection or select a different device in Settings."},
        {AudioRecorderError(Code::SessionConfigurationFailed), "Failed to configure audio capture session",
         "Unable to configure the selected audio input device.",
         "Try selecting a different microphone in Settings or restart the app."},
        {AudioRecorderError(Code::WriterInitializationFailed), "Failed to initialize audio file writer",
         "Could not create the audio file for recording.", "Check available disk space and try again."},
        {AudioRecorderError(Code::DeviceDisconnected), "Audio device disconnected during recording",
         "The microphone was unplugged or became unavailable.", "Reconnect your microphone and try again."},
        {AudioRecorderError::insufficientStorage("/home/ada/.local/share/Ondral/Recordings", 180000, 1275000),
         "Not enough disk space to record: 175.7 kB is free in /home/ada/.local/share/Ondral/Recordings, and a "
         "recording needs up to 1.3 MB",
         "The disk that holds the recordings is nearly full.", "Free up disk space and try again."},
        {AudioRecorderError::diskFull("/home/ada/.local/share/Ondral/Recordings"),
         "The disk is full: the recording could not be saved in /home/ada/.local/share/Ondral/Recordings",
         "The disk that holds the recordings filled up during the recording.", "Free up disk space and try again."},
        {AudioRecorderError::captureUnavailable("The audio input “vmic” delivers no audio"),
         "The audio input “vmic” delivers no audio", "The microphone could not be opened or delivered no audio.",
         "Check that the microphone is connected and not muted, or choose another one in the Audio settings."},
        {AudioRecorderError::savingFailed("Input/output error"), "The recording could not be saved: Input/output error",
         "The audio file could not be completed.",
         "Try again. If it happens again, check the disk that holds the recordings."},
        // What to do is in the description too: the overlay shows that alone.
        {AudioRecorderError(Code::SoundServerUnavailable),
         "No sound server answers. Start the sound server, PipeWire or PulseAudio",
         "No sound server answers, so no microphone is found.",
         "In a terminal: systemctl --user start pipewire-pulse, or pulseaudio --start"},
        {AudioRecorderError(Code::SoundServerLost), "The sound server went away during the recording",
         "No microphone can be heard until it runs again.",
         "Start the sound server, PipeWire or PulseAudio. "
         "In a terminal: systemctl --user start pipewire-pulse, or pulseaudio --start."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.error.errorDescription(), c.description);
        // what() must return the same text as errorDescription, so handlers catching
        // std::exception show it too.
        EXPECT_STREQ(c.error.what(), c.description);
        EXPECT_EQ(c.error.failureReason(), c.reason);
        EXPECT_EQ(c.error.recoverySuggestion(), c.suggestion);
    }
    // Zero still gets one decimal.
    EXPECT_EQ(AudioRecorderError::recordingTooShort(0.0).errorDescription(), "Recording too short: 0.0s");
}

// A figure shown with a refusal never reads as the limit it missed: a length
// too short rounds down, one too long up, a file's size up and its maximum
// down, the room free down and the room needed up.
TEST(AudioRecorderError, FiguresAgreeWithTheRefusal)
{
    const QString folder = QStringLiteral("/home/ada/.local/share/Ondral/Recordings");
    // 3656728 / 1048576 ≈ 3.487, which must round up to 3.5 MB.
    const qint64 need = 3'656'728;  // a full-length recording at 16 kHz
    // Builds the description for a given free space against the fixed need.
    const auto noRoom = [&](qint64 free) {
        return AudioRecorderError::insufficientStorage(folder, free, need).errorDescription();
    };
    // Builds the expected text from the two figures and the folder.
    const auto noRoomText = [&](const char* free, const char* needed) {
        return QStringLiteral("Not enough disk space to record: %1 is free in %2, and a recording needs up to %3")
            .arg(QLatin1String(free), folder, QLatin1String(needed));
    };
    struct Case {
        QString description;
        QString expected;
    };
    // Worked cases: 0.95, 0.97 and 0.999 all show 0.9, never 1.0, and 300.001 shows 300.1, never
    // 300.0. 999999 bytes shows 1MB. 3645440 free is 3.477 MB and shows 3.4. 1048575 bytes is
    // 1023.999 kB and shows 1023.9 kB, not 1.0 MB. 1048577 bytes is just over 1 MB and needs 1.1
    // MB, while exactly 1048576 free shows 1.0 MB. Zero free shows "0 bytes".
    const std::vector<Case> cases{
        {AudioRecorderError::recordingTooShort(0.95).errorDescription(), "Recording too short: 0.9s"},
        {AudioRecorderError::recordingTooShort(0.97).errorDescription(), "Recording too short: 0.9s"},
        {AudioRecorderError::recordingTooShort(0.999).errorDescription(), "Recording too short: 0.9s"},
        {AudioRecorderError::recordingTooShort(0.9).errorDescription(), "Recording too short: 0.9s"},
        {AudioRecorderError::recordingTooShort(0.0).errorDescription(), "Recording too short: 0.0s"},
        {AudioRecorderError::recordingTooLong(300.001).errorDescription(), "Recording too long: 300.1s"},
        {AudioRecorderError::recordingTooLong(300.3).errorDescription(), "Recording too long: 300.3s"},
        {AudioRecorderError::fileTooLarge(52428801, 52428800).errorDescription(), "File too large: 53MB (maximum: 52MB)"},
        {AudioRecorderError::fileTooLarge(999999, 52428800).errorDescription(), "File too large: 1MB (maximum: 52MB)"},
        {AudioRecorderError::fileTooLarge(53000000, 52428800).errorDescription(), "File too large: 53MB (maximum: 52MB)"},
        {noRoom(3'645'440), noRoomText("3.4 MB", "3.5 MB")},
        {noRoom(need - 1), noRoomText("3.4 MB", "3.5 MB")},
        {noRoom(0), noRoomText("0 bytes", "3.5 MB")},
        {AudioRecorderError::insufficientStorage(folder, 1'048'575, 1'048'576).errorDescription(),
         noRoomText("1023.9 kB", "1.0 MB")},
        {AudioRecorderError::insufficientStorage(folder, 1'048'576, 1'048'577).errorDescription(),
         noRoomText("1.0 MB", "1.1 MB")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.description, c.expected);
}

TEST(AudioDevice, IdentityRawValueAndCoding)
{
    // The system default is a shared instance returned by reference. Its id is "default" and its
    // uid is empty.
    const AudioDevice& systemDefault = AudioDevice::systemDefault();
    EXPECT_EQ(systemDefault.id, "default");
    EXPECT_EQ(systemDefault.uid, "");
    // The system default's description gets no "(Default)" suffix; its name already says it.
    EXPECT_EQ(systemDefault.description(), "System Default") << "named once";
    EXPECT_EQ((AudioDevice{"a", "USB", "a", false}).description(), "USB");
    // A true fourth field appends " (Default)" to the name.
    EXPECT_EQ((AudioDevice{"a", "USB", "a", true}).description(), "USB (Default)");
    // Devices that differ only in name and the fourth field compare equal and hash alike.
    EXPECT_EQ((AudioDevice{"a", "USB", "a", false}), (AudioDevice{"a", "Renamed", "a", true}));
    EXPECT_EQ(qHash(AudioDevice{"a", "USB", "a", false}), qHash(AudioDevice{"a", "Renamed", "a", true}));

    // Only "default" resolves from a raw value. Any other id gives nothing, and fromJson throws
    // for it.
    EXPECT_EQ(AudioDevice::fromRawValue(QStringLiteral("default")), systemDefault);
    EXPECT_EQ(AudioDevice::fromRawValue(QStringLiteral("alsa_input.usb-mic")), std::nullopt);
    EXPECT_EQ(AudioDevice::fromJson(QJsonValue(QStringLiteral("default"))).name, "System Default");
    EXPECT_THROW(AudioDevice::fromJson(QJsonValue(QStringLiteral("alsa_input.usb-mic"))), DecodingError);
    // A device encodes as its id string alone.
    EXPECT_EQ((AudioDevice{"a", "USB", "a", false}).toJson(), QJsonValue(QStringLiteral("a")));
}

TEST(AudioDevicePermissions, DisplayNamesMatchExactly)
{
    using Status = AudioDevicePermissions::PermissionStatus;
    // Raw values are display names with spaces, and lookup is case-sensitive.
    EXPECT_EQ(AudioDevicePermissions::rawValue(Status::NotDetermined), "Not Determined");
    EXPECT_EQ(AudioDevicePermissions::rawValue(Status::Restricted), "Restricted");
    EXPECT_EQ(AudioDevicePermissions::statusFromRawValue(QStringLiteral("Authorized")), Status::Authorized);
    EXPECT_EQ(AudioDevicePermissions::statusFromRawValue(QStringLiteral("authorized")), std::nullopt);
    EXPECT_EQ(AudioDevicePermissions::statusFromRawValue(QStringLiteral("Denied")), Status::Denied);
}

TEST(AudioLevelMeter, LevelsOfKnownSignals)
{
    const auto constant = [](std::int16_t value, int count) {
        return ondral::test::pcm(std::vector<std::int16_t>(static_cast<std::size_t>(count), value));
    };
    // Silence gives a level of 0, not an empty result.
    EXPECT_EQ(audioLevel(constant(0, 800)), 0.0f);
    EXPECT_EQ(audioLevel(ondral::test::pcm({32767, -32767, 32767, -32767})), 1.0f);  // 1.8 before the ceiling
    // 3277 is about 0.1 of full scale and must read about 0.359; a signal ten times quieter reads
    // about 0.072. The mapping is therefore not linear in RMS.
    EXPECT_NEAR(*audioLevel(constant(3277, 800)), 0.359f, 0.001f);  // RMS 0.1
    EXPECT_NEAR(*audioLevel(constant(328, 800)), 0.072f, 0.001f);   // RMS 0.01
    // Three bytes are one sample; the odd byte is ignored.
    EXPECT_EQ(audioLevel(ondral::test::pcm({32767}) + QByteArray(1, '\x7f')), 1.0f);
    // Without a whole sample there is no level (the shown level stays), never a spike.
    EXPECT_EQ(audioLevel(QByteArray()), std::nullopt);
    // A single byte is not a whole sample, so there is no level.
    EXPECT_EQ(audioLevel(QByteArray(1, '\x7f')), std::nullopt);
}

TEST(RecordingFiles, NameAndFolder)
{
    const QDateTime local(QDate(2025, 3, 7), QTime(14, 5, 9));
    // The name uses the local date and time fields, and keeps only the part of the id before its
    // first hyphen.
    EXPECT_EQ(recordingFileName(local, QStringLiteral("1F2E3D4C-1111-4222-8333-444455556666")),
              "recording_2025-03-07_14-05-09_1F2E3D4C.m4a");
    // Only the folder's ending is checked, since its parent depends on the user's environment.
    EXPECT_TRUE(defaultRecordingsFolder().endsWith(QStringLiteral("/Ondral/Recordings")));
}

}  // namespace
