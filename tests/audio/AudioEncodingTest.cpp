#include "platform/linux/FfmpegAudioFileWriter.h"

#include "audio/AudioRecorder.h"

#include "AudioTestSupport.h"
#include "support/SmallFileSystem.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace ondral;
using namespace ondral::test;

namespace {

// What the file system has set aside for the file, in bytes.
qint64 allocatedBytes(const QString& path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? qint64(status.st_blocks) * 512 : -1;
}

// Whether the file system under `folder` can set room aside beyond a file's end.
bool canSetRoomAside(const QString& folder)
{
    QFile probe(folder + QStringLiteral("/room-probe"));
    probe.open(QIODevice::WriteOnly);
    const bool can = ::fallocate(probe.handle(), FALLOC_FL_KEEP_SIZE, 0, 65536) == 0;
    probe.remove();
    return can;
}

// Bursts of full-scale noise, 50 ms in every 150, as syllables come: of the
// inputs tried (speech, tones, noise, clicks), what makes the encoder spend
// the most, 57 kbit/s where 32 are asked.
QByteArray noiseBursts(int sampleRate, double seconds)
{
    QByteArray samples(static_cast<qsizetype>(sampleRate * seconds) * 2, '\0');
    auto* out = reinterpret_cast<std::int16_t*>(samples.data());
    const qsizetype period = sampleRate * 150 / 1000;
    const qsizetype burst = sampleRate * 50 / 1000;
    for (qsizetype i = 0; i < samples.size() / 2; ++i) {
        if (i % period < burst)
            out[i] = static_cast<std::int16_t>(QRandomGenerator::global()->bounded(-32767, 32768));
    }
    return samples;
}

// Takes away the room set aside beyond the end of the file at `path`, as another program may.
void takeAwayTheRoomBeyondItsEnd(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_EQ(::fallocate(file.handle(), FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, file.size(), 64 * 1024 * 1024), 0)
        << std::strerror(errno);
}

class AacWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!haveFfprobe())
            GTEST_SKIP() << "ffprobe (Debian package ffmpeg) is needed to check the encoded files";
    }

    QTemporaryDir dir;
    platform::FfmpegAudioFileWriterFactory factory;
};

TEST_F(AacWriterTest, EncodesPcmAsItArrivesIntoAnAacM4aFile)
{
    const QString path = dir.filePath(QStringLiteral("take.m4a"));
    const auto writer = factory.create(path, {16000, 1, 32000});
    // The encoder is ready before the first audio, and the file is the user's alone.
    EXPECT_EQ(QFileInfo(path).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
              QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray signal = richSignal(16000, 3.0);
    // Buffers of uneven sizes, as a capture delivers them.
    for (qsizetype at = 0, step = 0; at < signal.size(); at += step) {
        step = std::min<qsizetype>(2 * (150 + (at / 2) % 700), signal.size() - at);
        ASSERT_TRUE(writer->append(signal.mid(at, step)));
    }
    writer->finish();
    EXPECT_FALSE(writer->append(signal.left(64)));

    const auto probed = probeAudio(path);
    ASSERT_TRUE(probed);
    EXPECT_EQ(probed->codec, "aac");
    EXPECT_EQ(probed->sampleRate, 16000);
    EXPECT_EQ(probed->channels, 1);
    EXPECT_NEAR(static_cast<double>(probed->bitRate), 32000.0, 6000.0);
    EXPECT_NEAR(probed->duration, 3.0, 0.05);
    EXPECT_EQ(topLevelBoxes(path).first(), "ftyp");

    // The content survives: the decoded signal has the input's energy.
    const std::vector<std::int16_t> decoded = decodeWithFfmpeg(path);
    const std::vector<std::int16_t> original(reinterpret_cast<const std::int16_t*>(signal.constData()),
                                             reinterpret_cast<const std::int16_t*>(signal.constData()) + signal.size() / 2);
    EXPECT_NEAR(rms(decoded), rms(original), 0.1 * rms(original));
}

TEST_F(AacWriterTest, FinishingWithoutAudioFailsAndLeavesNoFile)
{
    const QString path = dir.filePath(QStringLiteral("empty.m4a"));
    const auto writer = factory.create(path, {16000, 1, 32000});
    EXPECT_THROW(writer->finish(), platform::AudioWriterError);
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(AacWriterTest, AFileThatCannotBeCreatedFailsAtOnce)
{
    EXPECT_THROW(factory.create(dir.filePath(QStringLiteral("missing/folder/x.m4a")), {16000, 1, 32000}),
                 platform::AudioWriterError);
}

// A recording of the maximum duration fits in the room its file sets aside
// at the start, whatever is said: the bit rate is only what the encoder aims
// at, and no frame holds more than AAC allows. (Fifteen seconds of what the
// encoder spends most on tell what five minutes take.) What the file did
// not use is given back at the end.
TEST_F(AacWriterTest, AFullLengthRecordingFitsTheRoomItsFileSetsAside)
{
    if (!canSetRoomAside(dir.path()))
        GTEST_SKIP() << "the temporary folder's file system cannot set room aside (fallocate)";
    const QString path = dir.filePath(QStringLiteral("long.m4a"));
    const qint64 reserved = AudioRecorder::fullLengthBytes(16000);
    const auto writer = factory.create(path, {16000, 1, AudioRecorder::kBitRate, reserved});
    EXPECT_GE(allocatedBytes(path), reserved);
    EXPECT_LT(QFileInfo(path).size(), 16384) << "beyond the room to finish it, the room lies beyond the file's end";

    constexpr double kSeconds = 15.0;
    const QByteArray bursts = noiseBursts(16000, 3.0);
    for (double second = 0; second < kSeconds; second += 3.0)
        ASSERT_TRUE(writer->append(bursts));
    writer->finish();

    const qint64 size = QFileInfo(path).size();
    // Just past the maximum, as the level timer ends a recording at its first tick beyond it.
    const double fullLength = size * (AudioRecorder::kMaximumDuration + 0.1) / kSeconds;
    EXPECT_LE(fullLength, reserved);
    EXPECT_GT(fullLength, AudioRecorder::kMaximumDuration * AudioRecorder::kBitRate / 8 * 3 / 2)
        << "the encoder spent what the bit rate says, or less: the input is not the one it spends most on";
    EXPECT_LE(largestPacketSize(path), platform::aac::kLargestFrameBytesPerChannel);
    EXPECT_LE(allocatedBytes(path), size + 65536) << "the unused room was not given back";
    const auto probed = probeAudio(path);
    ASSERT_TRUE(probed);
    EXPECT_NEAR(probed->duration, kSeconds, 0.05);
}

// Where the file system could not set room aside, or another program took it
// away, a disk that fills up ends the file at once: the writer takes no more
// audio, and what it took is finished into a playable file in the room it
// kept for that.
TEST_F(AacWriterTest, AFullDiskEndsTheFileWithTheAudioItTook)
{
    for (const bool setAside : {false, true}) {
        SCOPED_TRACE(setAside ? "its room taken away" : "no room set aside");
        test::SmallFileSystem disk(dir.filePath(QStringLiteral("small")), 4 * 1024 * 1024);
        if (disk.unavailable())
            GTEST_SKIP() << disk.unavailable()->toStdString();
        const QString path = dir.filePath(QStringLiteral("small/take.m4a"));
        const auto writer =
            factory.create(path, {16000, 1, 32000, setAside ? AudioRecorder::fullLengthBytes(16000) : 0});
        // Audio arrives in tenths of a second, as a capture delivers it.
        const QByteArray tenth = noiseBursts(16000, 0.1);
        double taken = 0.0;
        for (; taken < 2.0; taken += 0.1)
            ASSERT_TRUE(writer->append(tenth));
        if (setAside) {
            ASSERT_NO_FATAL_FAILURE(takeAwayTheRoomBeyondItsEnd(path));
        }
        ASSERT_TRUE(disk.fill());

        // The user goes on speaking: the file takes what the room it kept holds, then nothing.
        while (taken < 10.0 && writer->append(tenth))
            taken += 0.1;
        EXPECT_TRUE(writer->isFull());
        EXPECT_LT(taken, 3.5) << "the disk was full long before the file noticed";
        EXPECT_FALSE(writer->append(tenth));
        ASSERT_NO_THROW(writer->finish());

        const auto probed = probeAudio(path);
        ASSERT_TRUE(probed) << "not a playable file";
        EXPECT_EQ(probed->codec, "aac");
        EXPECT_NEAR(probed->duration, taken, 0.07);
        EXPECT_EQ(topLevelBoxes(path).last(), "moov");
        EXPECT_GT(disk.availableBytes(), 0) << "the file kept room it did not use";
    }
}

// A disk with no room left is told apart from other failures, however the
// encoder meets it: at the file's creation, or while it writes.
TEST_F(AacWriterTest, AFullDiskIsToldApart)
{
    // Every write to /dev/full fails as on a full disk.
    try {
        const auto writer = factory.create(QStringLiteral("/dev/full"), {16000, 1, 32000});
        writer->append(richSignal(16000, 2.0));
        writer->finish();
        ADD_FAILURE() << "nothing failed";
    } catch (const platform::AudioWriterError& error) {
        EXPECT_TRUE(error.isDiskFull()) << error.what();
    }
    // Any other failure is not.
    try {
        factory.create(dir.filePath(QStringLiteral("missing/folder/x.m4a")), {16000, 1, 32000});
        ADD_FAILURE() << "created";
    } catch (const platform::AudioWriterError& error) {
        EXPECT_FALSE(error.isDiskFull()) << error.what();
    }

    // A disk with less room than the file would set aside: it fails at once, and leaves no file.
    test::SmallFileSystem disk(dir.filePath(QStringLiteral("small")), 512 * 1024);
    if (disk.unavailable())
        GTEST_SKIP() << disk.unavailable()->toStdString();
    const QString path = dir.filePath(QStringLiteral("small/take.m4a"));
    try {
        factory.create(path, {16000, 1, 32000, AudioRecorder::fullLengthBytes(16000)});
        ADD_FAILURE() << "created";
    } catch (const platform::AudioWriterError& error) {
        EXPECT_TRUE(error.isDiskFull()) << error.what();
    }
    EXPECT_FALSE(QFile::exists(path));
}

}  // namespace
