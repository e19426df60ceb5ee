#include "platform/linux/FfmpegAudioFileWriter.h"

#include "audio/AudioRecorder.h"

#include "AudioTestSupport.h"
#include "support/SmallFileSystem.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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

// Full-scale white noise: what makes the encoder spend the most.
QByteArray loudNoise(int sampleRate, double seconds)
{
    QByteArray samples(static_cast<qsizetype>(sampleRate * seconds) * 2, Qt::Uninitialized);
    auto* out = reinterpret_cast<std::int16_t*>(samples.data());
    for (qsizetype i = 0; i < samples.size() / 2; ++i)
        out[i] = static_cast<std::int16_t>(QRandomGenerator::global()->bounded(-32767, 32768));
    return samples;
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
// at the start, and what it did not use is given back at the end.
TEST_F(AacWriterTest, AFullLengthRecordingFitsTheRoomItsFileSetsAside)
{
    if (!canSetRoomAside(dir.path()))
        GTEST_SKIP() << "the temporary folder's file system cannot set room aside (fallocate)";
    const QString path = dir.filePath(QStringLiteral("long.m4a"));
    constexpr qint64 kReserved = AudioRecorder::kFullLengthBytes;
    const auto writer = factory.create(path, {16000, 1, AudioRecorder::kBitRate, kReserved});
    EXPECT_GE(allocatedBytes(path), kReserved);
    EXPECT_LT(QFileInfo(path).size(), 4096) << "the room lies beyond the file's end";

    // Just past the maximum, as the level timer ends a recording at its first tick beyond it.
    const QByteArray noise = loudNoise(16000, 1.0);
    for (int second = 0; second <= AudioRecorder::kMaximumDuration; ++second)
        ASSERT_TRUE(writer->append(second < AudioRecorder::kMaximumDuration ? noise : noise.left(1600 * 2)));
    writer->finish();

    const qint64 size = QFileInfo(path).size();
    EXPECT_LE(size, kReserved);
    EXPECT_GT(size, kReserved * 9 / 10) << "the allowance is not wasteful either";
    EXPECT_LE(allocatedBytes(path), size + 65536) << "the unused room was not given back";
    const auto probed = probeAudio(path);
    ASSERT_TRUE(probed);
    EXPECT_NEAR(probed->duration, AudioRecorder::kMaximumDuration + 0.1, 0.05);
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
        factory.create(path, {16000, 1, 32000, AudioRecorder::kFullLengthBytes});
        ADD_FAILURE() << "created";
    } catch (const platform::AudioWriterError& error) {
        EXPECT_TRUE(error.isDiskFull()) << error.what();
    }
    EXPECT_FALSE(QFile::exists(path));
}

}  // namespace
