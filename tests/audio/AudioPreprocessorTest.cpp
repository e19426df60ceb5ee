/*
 * Tests how a recording becomes an EncodedAudio ready for upload: PassthroughAudioPreprocessor
 * hands m4a files over as they are and copies anything else to a temporary file, while
 * AudioTranscoder converts through an exporter (a fake one, or the real one when no exporter is
 * given) and falls back to the passthrough path when conversion fails or is cancelled. The fixture
 * points TMPDIR at a per-test folder and, on teardown, fails if any UUID-named .m4a file is left
 * there. Every temporary result must therefore be removed, either by cleanup() or when its last
 * copy is destroyed.
 */
#include "audio/AudioPreprocessor.h"
#include "audio/AudioTranscoder.h"
#include "audio/FileSystemError.h"
#include "core/Logging.h"
#include "platform/fake/FakeAudioExporter.h"
#include "support/LogCapture.h"

#include "AudioTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ondral;
using namespace ondral::test;
using Status = platform::AudioExporter::Result::Status;

namespace {

// Returns the path even when the file cannot be opened, so a failure shows up later as a missing
// or empty file.
QString writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
    return path;
}

// Returns an empty array when the file cannot be opened.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

AudioRecording recordingAt(const QString& path)
{
    // The duration, rate, channel count and bit rate are fixed; only the file location changes
    // between tests.
    return AudioRecording(QUrl::fromLocalFile(path), Duration(2.0), 16000.0, 1, 32000);
}

// Each test gets a temporary folder of its own, so it sees every file it leaves there.
class PreprocessingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saves TMPDIR so TearDown can restore it, and redirects temporary copies into `temp`.
        savedTmpDir = qgetenv("TMPDIR");
        qputenv("TMPDIR", temp.path().toLocal8Bit());
    }
    void TearDown() override
    {
        qputenv("TMPDIR", savedTmpDir);
        // Runs after TMPDIR is restored but before members are destroyed, so `temp` still holds
        // whatever the test left behind.
        EXPECT_TRUE(temporaryAudioFiles().isEmpty()) << "a temporary file was left behind";
    }

    // "<UUID>.m4a" files in the test's temporary folder.
    QStringList temporaryAudioFiles() const
    {
        // Static, so the pattern is compiled only once; it matches upper-case hex only.
        static const QRegularExpression name(
            QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.m4a$"));
        return QDir(temp.path()).entryList(QDir::Files).filter(name);
    }

    QTemporaryDir temp;
    QByteArray savedTmpDir;

    // Builds a transcoder on the fake exporter for each call and blocks until its future finishes.
    EncodedAudio transcode(const AudioRecording& recording)
    {
        const QFuture<EncodedAudio> future = AudioTranscoder(exporter).transcode(recording);
        EXPECT_TRUE(waitFor(future));
        return future.result();
    }

    QTemporaryDir dir;
    platform::fake::FakeAudioExporter exporter;
    test::LogCapture log;
};

TEST_F(PreprocessingTest, PassthroughSendsM4aAsItIsAndCopiesAnythingElse)
{
    // The upper-case ".M4A" extension still takes the as-is path: same URL, not temporary.
    const QString m4a = writeFile(dir.filePath(QStringLiteral("take.M4A")), "aac bytes");
    const EncodedAudio same = PassthroughAudioPreprocessor().prepare(recordingAt(m4a));
    EXPECT_EQ(same.url(), QUrl::fromLocalFile(m4a));
    EXPECT_EQ(same.mime(), "audio/m4a");
    EXPECT_FALSE(same.isTemporary());
    // cleanup() on a result that is not temporary leaves the user's file in place.
    same.cleanup();
    EXPECT_TRUE(QFile::exists(m4a));

    const QString wav = writeFile(dir.filePath(QStringLiteral("take.wav")), "RIFF wave bytes");
    const QFuture<EncodedAudio> prepared = PassthroughAudioPreprocessor().prepareForUpload(recordingAt(wav));
    ASSERT_TRUE(waitFor(prepared));
    const EncodedAudio copy = prepared.result();
    const QString copyPath = copy.url().toLocalFile();
    // The copy is made in TMPDIR, which here is the test's `temp` folder.
    EXPECT_EQ(QFileInfo(copyPath).absolutePath(), temp.path());
    EXPECT_EQ(temporaryAudioFiles(), QStringList{QFileInfo(copyPath).fileName()});
    EXPECT_EQ(readFile(copyPath), "RIFF wave bytes");  // bytes, not converted
    EXPECT_EQ(copy.mime(), "audio/m4a");
    copy.cleanup();
    // A second cleanup() is tolerated once the file is gone.
    copy.cleanup();
    EXPECT_FALSE(QFile::exists(copyPath));
    EXPECT_TRUE(QFile::exists(wav));
}

TEST_F(PreprocessingTest, ATemporaryFileEndsWithItsLastValue)
{
    const QString wav = writeFile(dir.filePath(QStringLiteral("take.wav")), "x");
    QString copyPath;
    {
        const EncodedAudio copy = PassthroughAudioPreprocessor().prepare(recordingAt(wav));
        // Copies share one temporary file, which is removed only when the last copy goes out of
        // scope at the end of the block.
        const EncodedAudio alsoCopy = copy;  // NOLINT: copies share the file
        copyPath = alsoCopy.url().toLocalFile();
        ASSERT_TRUE(QFile::exists(copyPath));
    }
    EXPECT_FALSE(QFile::exists(copyPath));
}

TEST_F(PreprocessingTest, AFailedCopyThrowsAndLeavesNothing)
{
    const AudioRecording missing = recordingAt(dir.filePath(QStringLiteral("gone.wav")));
    // The synchronous prepare() throws directly when the source cannot be copied.
    EXPECT_THROW(PassthroughAudioPreprocessor().prepare(missing), FileSystemError);

    // The exporter fails and the passthrough fallback cannot copy the missing file, so the future
    // carries a FileSystemError.
    exporter.result = {Status::Failed, QStringLiteral("unreadable")};
    const QFuture<EncodedAudio> future = AudioTranscoder(exporter).transcode(missing);
    ASSERT_TRUE(waitFor(future));
    EXPECT_TRUE(failureAs<FileSystemError>(future));
}

TEST_F(PreprocessingTest, TranscoderReturnsTheConversionAndLogsTheSizes)
{
    // 245760 bytes is 240 KB and 122880 bytes is 120 KB, which gives the logged "240KB → 120KB" at
    // a 50.0% ratio.
    const QString m4a = writeFile(dir.filePath(QStringLiteral("take.m4a")), QByteArray(245760, 'a'));
    exporter.output = QByteArray(122880, 'b');
    const EncodedAudio encoded = transcode(recordingAt(m4a));
    EXPECT_TRUE(encoded.isTemporary());
    EXPECT_EQ(encoded.url().toLocalFile(), exporter.lastOutput);
    EXPECT_EQ(readFile(exporter.lastOutput), exporter.output);
    EXPECT_EQ(exporter.lastInput, m4a);
    EXPECT_EQ(exporter.lastMetadata, (platform::AudioExporter::Metadata{"Ondral Recording", "Ondral"}));
    EXPECT_EQ(log->messages(QStringLiteral("transcription")),
              QStringList{QStringLiteral("Audio optimized: 240KB → 120KB (ratio: 50.0%)")});
    encoded.cleanup();
    EXPECT_FALSE(QFile::exists(exporter.lastOutput));
    EXPECT_TRUE(QFile::exists(m4a));
}

TEST_F(PreprocessingTest, AConversionThatDoesNotCompleteFallsBackAndLeavesNoPartialFile)
{
    struct Case {
        const char* name;
        Status status;
        const char* error;  // none when null
        QStringList log;
    };
    // Only a failure that carries an error text is logged; a failure without text and a
    // cancellation fall back silently.
    const std::vector<Case> cases{
        {"failed with an error", Status::Failed, "Invalid data found when processing input",
         {"Export optimization failed: Invalid data found when processing input. Using passthrough."}},
        {"failed without an error", Status::Failed, nullptr, {}},
        {"cancelled", Status::Cancelled, nullptr, {}},
    };
    const QString m4a = writeFile(dir.filePath(QStringLiteral("take.m4a")), "aac");
    const QString wav = writeFile(dir.filePath(QStringLiteral("take.wav")), "wav");
    // The fake leaves this partial output behind on failure, and each case checks that it has been
    // removed.
    exporter.partialOutput = "half a file";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log->clear();
        exporter.result.status = c.status;
        exporter.result.error = c.error ? std::optional(QString::fromUtf8(c.error)) : std::nullopt;
        // The m4a falls back to its own URL, while the wav below falls back to a temporary copy
        // with the same bytes.
        const EncodedAudio original = transcode(recordingAt(m4a));
        EXPECT_EQ(original.url(), QUrl::fromLocalFile(m4a));
        EXPECT_FALSE(QFile::exists(exporter.lastOutput));
        EXPECT_EQ(log->messages(QStringLiteral("transcription")), c.log);

        const EncodedAudio copy = transcode(recordingAt(wav));
        EXPECT_EQ(readFile(copy.url().toLocalFile()), "wav");
        EXPECT_FALSE(QFile::exists(exporter.lastOutput));
    }
}

TEST_F(PreprocessingTest, RealConversionWritesAStreamableTaggedM4a)
{
    if (!haveFfprobe())
        GTEST_SKIP() << "ffprobe (Debian package ffmpeg) is needed to check the converted file";
    // A stereo WAV at another rate; the conversion makes 16 kHz mono.
    const QByteArray mono = richSignal(22050, 2.0);
    // Duplicates each 16-bit sample into left and right, making interleaved stereo at 22050 Hz.
    QByteArray stereo;
    for (qsizetype i = 0; i < mono.size(); i += 2)
        stereo += mono.mid(i, 2) + mono.mid(i, 2);
    const QString wav = dir.filePath(QStringLiteral("take.wav"));
    writeWav(wav, stereo, 22050, 2);

    const QFuture<EncodedAudio> future = AudioTranscoder().transcode(recordingAt(wav));
    // Real encoding is given up to 30 seconds.
    ASSERT_TRUE(waitFor(future, std::chrono::seconds(30)));
    const EncodedAudio encoded = future.result();
    const QString path = encoded.url().toLocalFile();
    ASSERT_TRUE(encoded.isTemporary());
    const auto probed = probeAudio(path);
    ASSERT_TRUE(probed);
    EXPECT_EQ(probed->codec, "aac");
    EXPECT_EQ(probed->sampleRate, 16000);
    EXPECT_EQ(probed->channels, 1);
    EXPECT_NEAR(probed->duration, 2.0, 0.05);
    EXPECT_EQ(probed->title, "Ondral Recording");
    EXPECT_EQ(probed->encoder, "Ondral");
    // The index comes before the audio, so the file can be read as it streams.
    const QStringList boxes = topLevelBoxes(path);
    EXPECT_LT(boxes.indexOf("moov"), boxes.indexOf("mdat")) << boxes.join(' ').toStdString();
    encoded.cleanup();

    // Something that is not audio falls back to the passthrough copy, logged.
    const QString junk = writeFile(dir.filePath(QStringLiteral("junk.caf")), QByteArray(4096, '\x01'));
    const QFuture<EncodedAudio> fallback = AudioTranscoder().transcode(recordingAt(junk));
    ASSERT_TRUE(waitFor(fallback));
    EXPECT_EQ(readFile(fallback.result().url().toLocalFile()), readFile(junk));
    // The real failure text varies, so only the logged prefix is checked.
    EXPECT_TRUE(log->messages(QStringLiteral("transcription")).last().startsWith("Export optimization failed: "));
}

}  // namespace
