#include "platform/linux/FfmpegAudioFileWriter.h"

#include "AudioTestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ondral;
using namespace ondral::test;

namespace {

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

}  // namespace
