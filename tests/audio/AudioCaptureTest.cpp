// Records from the sound server of the test run (scripts/with-test-services.sh
// starts a private PulseAudio whose source "vmic" hears what is played to the
// sink "vsink") through the real recorder, encoder and devices.
#include "AudioTestSupport.h"
#include "SystemRecorder.h"
#include "support/SmallFileSystem.h"

#include <QDir>
#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <vector>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ondral;
using namespace ondral::test;

namespace {

bool noInputReachable()
{
    return platform::PulseAudioDeviceProvider().captureDevices().empty();
}

TEST(AudioCapture, RecordsTwoSecondsOfPlayedSoundFromTheVirtualMicrophone)
{
    if (noInputReachable())
        GTEST_SKIP() << "No audio input is reachable (no PulseAudio/PipeWire server with a source); "
                        "run the tests through scripts/with-test-services.sh";
    if (QStandardPaths::findExecutable(QStringLiteral("paplay")).isEmpty() || !haveFfprobe())
        GTEST_SKIP() << "paplay (pulseaudio-utils) and ffprobe (ffmpeg) are needed to feed and check the recording";

    QTemporaryDir dir;
    const QString sound = dir.filePath(QStringLiteral("tone.wav"));
    writeWav(sound, richSignal(16000, 4.0), 16000, 1);

    // The run's virtual microphone, if the server has it; else the default input.
    SystemRecorder system(dir.filePath(QStringLiteral("Recordings")), QStringLiteral("vmic"));
    EXPECT_EQ(system.microphone.authorizationStatus(), platform::MicrophoneAuthorization::Authorized);
    AudioRecorder& recorder = system.recorder;
    ASSERT_TRUE(succeeded(recorder.startRecording()));

    QProcess player;
    player.start(QStringLiteral("paplay"), {QStringLiteral("-d"), QStringLiteral("vsink"), sound});
    float loudest = 0.0f;
    QObject::connect(&recorder, &Recorder::audioLevelChanged, [&](float level) { loudest = std::max(loudest, level); });
    waitUntil([&] { return recorder.recordingDuration() >= 2.0; }, std::chrono::seconds(10));
    const QFuture<AudioRecording> stopped = recorder.stopRecording();
    QElapsedTimer stopTime;
    stopTime.start();
    ASSERT_TRUE(waitFor(stopped));
    const qint64 stopMs = stopTime.elapsed();
    player.kill();
    player.waitForFinished();
    const std::optional<AudioRecording> stoppedRecording = resultOf(stopped);
    ASSERT_TRUE(stoppedRecording);
    const AudioRecording& recording = *stoppedRecording;
    EXPECT_GE(recording.duration().seconds(), 2.0);
    EXPECT_LT(recording.duration().seconds(), 2.5);
    EXPECT_GT(loudest, 0.2f);
    EXPECT_LT(stopMs, 1000);

    const auto probed = probeAudio(recording.fileURL().toLocalFile());
    ASSERT_TRUE(probed);
    EXPECT_EQ(probed->codec, "aac");
    EXPECT_EQ(probed->sampleRate, 16000);
    EXPECT_EQ(probed->channels, 1);
    // The encoder settles on 32 kbit/s over a few seconds (five minutes average
    // 32.6); on two seconds of a played and twice resampled signal it runs
    // higher, up to 85 kbit/s through PipeWire's resamplers.
    EXPECT_GE(probed->bitRate, 24000);
    EXPECT_LE(probed->bitRate, 96000);
    // The file holds what was captured between start and stop. The clock
    // starts when the first buffer has reached the main thread, so that buffer
    // and whatever the server delivered meanwhile (more on a busy machine) come on top.
    EXPECT_GE(probed->duration, recording.duration().seconds() - 0.05);
    EXPECT_LE(probed->duration, recording.duration().seconds() + 0.4);
    // And it is the played sound, not silence.
    EXPECT_GT(rms(decodeWithFfmpeg(recording.fileURL().toLocalFile())), 1000.0);
}

// The recordings folder on a disk that is nearly full: a recording that
// could not reach its maximum duration is refused before it starts, naming
// the folder and what is free; one that started keeps its room, however the
// disk fills up meanwhile, and gives back what it did not use.
TEST(AudioCapture, ANearlyFullDiskRefusesARecordingAndCannotCutOneShort)
{
    if (noInputReachable())
        GTEST_SKIP() << "No audio input is reachable; run the tests through scripts/with-test-services.sh";
    if (QStandardPaths::findExecutable(QStringLiteral("paplay")).isEmpty() || !haveFfprobe())
        GTEST_SKIP() << "paplay (pulseaudio-utils) and ffprobe (ffmpeg) are needed to feed and check the recording";
    QTemporaryDir dir;
    test::SmallFileSystem nearlyFull(dir.filePath(QStringLiteral("nearly-full")), 1024 * 1024);
    if (nearlyFull.unavailable())
        GTEST_SKIP() << nearlyFull.unavailable()->toStdString();

    const QString refusedFolder = dir.filePath(QStringLiteral("nearly-full/Recordings"));
    SystemRecorder refused(refusedFolder, QStringLiteral("vmic"));
    const QFuture<void> start = refused.recorder.startRecording();
    ASSERT_TRUE(waitFor(start));
    const std::optional<AudioRecorderError> error = failureAs<AudioRecorderError>(start);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), AudioRecorderError::Code::InsufficientStorage);
    EXPECT_EQ(error->folder(), refusedFolder);
    EXPECT_EQ(error->availableBytes(), nearlyFull.availableBytes());
    EXPECT_EQ(error->errorDescription(),
              "Not enough disk space to record: 1.0 MB is free in " + refusedFolder
                  + ", and a recording needs up to 3.5 MB");
    EXPECT_FALSE(refused.recorder.isRecording());
    EXPECT_TRUE(QDir(refusedFolder).isEmpty());

    test::SmallFileSystem roomy(dir.filePath(QStringLiteral("roomy")), 4 * 1024 * 1024);
    ASSERT_FALSE(roomy.unavailable());
    SystemRecorder system(dir.filePath(QStringLiteral("roomy/Recordings")), QStringLiteral("vmic"));
    AudioRecorder& recorder = system.recorder;
    ASSERT_TRUE(succeeded(recorder.startRecording()));
    // Whatever else writes to the disk now finds it full.
    ASSERT_TRUE(roomy.fill());
    const qint64 freeWhileRecording = roomy.availableBytes();
    EXPECT_LT(freeWhileRecording, 8192);

    const QString sound = dir.filePath(QStringLiteral("tone.wav"));
    writeWav(sound, richSignal(16000, 4.0), 16000, 1);
    QProcess player;
    player.start(QStringLiteral("paplay"), {QStringLiteral("-d"), QStringLiteral("vsink"), sound});
    waitUntil([&] { return recorder.recordingDuration() >= 2.0; }, std::chrono::seconds(10));
    const QFuture<AudioRecording> stopped = recorder.stopRecording();
    ASSERT_TRUE(waitFor(stopped));
    player.kill();
    player.waitForFinished();
    const std::optional<AudioRecording> recording = resultOf(stopped);
    ASSERT_TRUE(recording);
    const auto probed = probeAudio(recording->fileURL().toLocalFile());
    ASSERT_TRUE(probed);
    EXPECT_GE(probed->duration, 2.0);
    EXPECT_GT(rms(decodeWithFfmpeg(recording->fileURL().toLocalFile())), 1000.0);
    // The room the recording did not use is free again.
    EXPECT_GT(roomy.availableBytes(), freeWhileRecording + AudioRecorder::fullLengthBytes(16000) / 2);
}

TEST(AudioCapture, TheFirstAudioArrivesWithinAFewMilliseconds)
{
    if (noInputReachable())
        GTEST_SKIP() << "No audio input is reachable; run the tests through scripts/with-test-services.sh";
    const test::Player silence = playSilenceIntoTheTestSink();
    const platform::PulseAudioDeviceProvider inputs;
    QString input = inputs.defaultCaptureDevice().value_or(platform::CaptureDeviceInfo{}).uniqueId;
    for (const platform::CaptureDeviceInfo& device : inputs.captureDevices()) {
        if (device.uniqueId == QLatin1String("vmic"))
            input = QStringLiteral("vmic");
    }

    // Qt's own polling period (50 ms) and reading only a period after the
    // input opened made it 54 ms (115 ms on PipeWire); now about 13 (24).
    // Audio handed over in fragments of 50 ms can never come sooner than
    // that, at any start; on a busy machine what else runs holds up some
    // starts of a quick capture too, and the fastest least.
    platform::PulseAudioCaptureSource source;
    std::vector<double> delays;
    for (int start = 0; start < 11; ++start) {
        const auto startedAt = std::chrono::steady_clock::now();
        auto firstAudioAt = std::make_shared<std::atomic<std::chrono::steady_clock::time_point>>();
        const QFuture<void> started =
            source.start(input, {16000, 1},
                         [firstAudioAt](const QByteArray&) {
                             if (firstAudioAt->load() == std::chrono::steady_clock::time_point{})
                                 firstAudioAt->store(std::chrono::steady_clock::now());
                         },
                         [](const platform::CaptureLoss&) {});
        ASSERT_TRUE(succeeded(started));
        if (start > 0)  // the first opens the connection to the server and wakes its input
            delays.push_back(std::chrono::duration<double, std::milli>(firstAudioAt->load() - startedAt).count());
        ASSERT_TRUE(waitFor(source.stop()));
    }
    EXPECT_LT(*std::min_element(delays.begin(), delays.end()), 50.0)
        << "the fastest of these starts, in ms: " << testing::PrintToString(delays);
}

}  // namespace
