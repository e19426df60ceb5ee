// The coordinator with the real recorder and encoder (capture fed by hand, on
// a test clock): the recording limit and a reset while recording, as the
// user meets them.
#include "dictation/TranscriptionCoordinator.h"

#include "audio/AudioDeviceManager.h"
#include "audio/AudioRecorder.h"
#include "core/AppSettings.h"
#include "core/HTTPClient.h"
#include "core/ServiceConfig.h"
#include "dictation/MediaController.h"
#include "dictation/PresetManager.h"
#include "platform/InMemoryUserDefaults.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/fake/FakeAudioCaptureSource.h"
#include "platform/fake/FakeAudioDeviceProvider.h"
#include "platform/fake/FakeLoginItems.h"
#include "platform/fake/FakeMediaPlayers.h"
#include "platform/fake/FakeMicrophoneAccess.h"
#include "platform/fake/ManualClock.h"
#include "platform/fake/ManualScheduler.h"
#include "platform/fake/RecordingUserNotificationCenter.h"
#include "platform/linux/FfmpegAudioFileWriter.h"

#include "dictation/CoordinatorFakes.h"
#include "support/EventLoop.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ondral;
using namespace std::chrono_literals;
using Kind = TranscriptionState::Kind;

namespace {

// The single capture device, scripted in the constructor as both the only device and the default.
const platform::CaptureDeviceInfo kMicrophone{QStringLiteral("alsa_input.test"), QStringLiteral("Test Microphone")};

class CoordinatorWithRecorderTest : public ::testing::Test {
protected:
    CoordinatorWithRecorderTest()
    {
        devices.script({kMicrophone}, kMicrophone);
        // With media pausing on and one player "music" playing, each test can check that music is
        // paused at the start and played again at the end.
        settings.setPauseMediaDuringRecording(true);
        players.statuses.insert(QStringLiteral("music"), QStringLiteral("Playing"));
    }

    // `duration` of speech, the recorder's timer running along.
    void speak(std::chrono::milliseconds duration)
    {
        // Each 50 ms tick pushes a tone and advances the manual scheduler by the same 50 ms, so
        // the captured audio and the recorder's clock move together. A duration that is not a
        // multiple of 50 ms rounds up to the next tick.
        for (auto done = 0ms; done < duration; done += 50ms) {
            capture.pushTone(0.05, 0.5);
            scheduler.advance(50ms);
        }
    }

    // The files left in the recordings folder, to show what the recorder kept on disk.
    QStringList recordingFiles() const { return QDir(folder).entryList(QDir::Files); }

    QTemporaryDir dir;
    // Members initialise in declaration order, so `dir` exists before `folder` is taken from it.
    // For the same reason `clock` comes before `scheduler`, and the device manager and encoder
    // come before `recorder`.
    const QString folder = dir.filePath(QStringLiteral("Recordings"));
    platform::InMemoryUserDefaults defaults;
    platform::fake::FakeLoginItems loginItems;
    AppSettings settings{defaults, loginItems, QStringLiteral("com.tessaro.Ondral")};
    platform::fake::ManualClock clock;
    platform::fake::ManualScheduler scheduler{clock};
    platform::fake::FakeAudioDeviceProvider devices;
    platform::fake::FakeMicrophoneAccess microphone;
    AudioDeviceManager deviceManager{devices, microphone, settings};
    platform::fake::FakeAudioCaptureSource capture;
    platform::FfmpegAudioFileWriterFactory encoder;
    platform::fake::RecordingUserNotificationCenter userNotifications;
    // The real recorder at 16000 Hz, writing into `folder` and timed by the manual clock and
    // scheduler.
    std::shared_ptr<AudioRecorder> recorder = std::make_shared<AudioRecorder>(
        deviceManager, 16000.0, AudioRecorder::Services{capture, encoder, clock, scheduler, userNotifications, folder});
    std::shared_ptr<test::FakeEngine> engine = std::make_shared<test::FakeEngine>();
    std::shared_ptr<test::FakePasteClient> paste = std::make_shared<test::FakePasteClient>();
    platform::fake::FakeMediaPlayers players;
    MediaController media{players, settings};
    platform::NotificationCenter notifications;
    PresetManager presets{defaults, notifications, clock};
    ServiceConfig config{nullptr};
    // No post-processor is given, and the tests expect the fake engine's text pasted unchanged.
    // The coordinator runs on the main scheduler, not the manual one, so the tests spin the event
    // loop with waitUntil.
    TranscriptionCoordinator coordinator{
        recorder, engine, nullptr, paste,
        settings, media,  presets, {[] { return std::make_shared<HTTPClient>(); }, config, clock},
        platform::Scheduler::main()};
};

TEST_F(CoordinatorWithRecorderTest, AtTheLimitWhatWasRecordedIsTranscribed)
{
    QFuture<void> start = coordinator.startRecording();
    // startRecording finishes asynchronously; waitUntil spins the loop until it does.
    ASSERT_TRUE(test::waitUntil([&] { return start.isFinished(); }));
    ASSERT_TRUE(recorder->isRecording());
    // Nobody stops it: five minutes pass, most of them in silence.
    speak(2s);
    // After 2 s of tone, each step pushes 2 × 16000 zero bytes and advances one second, until 300
    // s in all have passed.
    for (auto done = 2s; done < 300s; done += 1s) {
        capture.push(QByteArray(2 * 16000, '\0'));
        scheduler.advance(1s);
    }

    // The long 20 s wait leaves room to encode five minutes of audio in real time.
    ASSERT_TRUE(test::waitUntil([&] { return coordinator.state().kind() == Kind::Completed; }, 20s))
        << coordinator.state().caseName().toStdString() << " " << coordinator.state().errorDescription().toStdString();
    EXPECT_FALSE(recorder->isRecording());
    ASSERT_EQ(engine->recordings.size(), 1u);
    const AudioRecording& handedOver = engine->recordings.front();
    // The recording handed over covers the full 300 s, silence included, not only the speech.
    EXPECT_GE(handedOver.duration().seconds(), 300.0);
    EXPECT_GT(QFileInfo(handedOver.fileURL().toLocalFile()).size(), 0);
    EXPECT_EQ(paste->pasted, QStringList{"hello world"});
    // Music was paused for the recording and played again afterwards.
    EXPECT_TRUE(test::waitUntil([&] { return players.calls == QStringList{"Pause music", "Play music"}; }));
}

TEST_F(CoordinatorWithRecorderTest, WhenTheSoundServerGoesAwayWhatWasSaidIsStillTranscribed)
{
    QFuture<void> start = coordinator.startRecording();
    ASSERT_TRUE(test::waitUntil([&] { return start.isFinished(); }));
    speak(1500ms);
    // The capture source reports the sound server gone after 1.5 s of speech.
    ASSERT_TRUE(capture.loseCapture(platform::CaptureLoss::soundServerGone()));
    scheduler.advance(4s);  // the user goes on talking into nothing

    ASSERT_TRUE(test::waitUntil([&] { return coordinator.state().kind() == Kind::Completed; }))
        << coordinator.state().caseName().toStdString();
    ASSERT_EQ(engine->recordings.size(), 1u);
    // Exactly 1.5 s: the recording ends at the loss, and the 4 s advanced after it add nothing.
    EXPECT_EQ(engine->recordings.front().duration().seconds(), 1.5);
    EXPECT_EQ(paste->pasted, QStringList{"hello world"});
    // Exactly one notification is raised for the loss.
    ASSERT_EQ(userNotifications.added.size(), 1u);
    // It names the sound server, which no microphone brings back.
    EXPECT_EQ(userNotifications.added[0].title, "The sound server went away during the recording");
    EXPECT_TRUE(userNotifications.added[0].body.contains("Start the sound server"))
        << userNotifications.added[0].body.toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return players.calls == QStringList{"Pause music", "Play music"}; }));
}

TEST_F(CoordinatorWithRecorderTest, ResetWhileRecordingClosesTheMicrophone)
{
    QFuture<void> start = coordinator.startRecording();
    ASSERT_TRUE(test::waitUntil([&] { return start.isFinished(); }));
    speak(1500ms);
    // Resets the coordinator in the middle of recording, without a stop.
    coordinator.reset();

    ASSERT_TRUE(test::waitUntil([&] { return !recorder->isRecording(); }));
    EXPECT_FALSE(capture.isRunning());
    // No file is left behind, so the partial recording is discarded rather than handed over.
    EXPECT_TRUE(recordingFiles().isEmpty()) << recordingFiles().join(' ').toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return players.calls == QStringList{"Pause music", "Play music"}; }));

    // A new dictation starts afresh and completes.
    start = coordinator.startRecording();
    ASSERT_TRUE(test::waitUntil([&] { return start.isFinished(); }));
    ASSERT_TRUE(recorder->isRecording());
    speak(1500ms);
    QFuture<void> stop = coordinator.stopRecording();
    ASSERT_TRUE(test::waitUntil([&] { return stop.isFinished(); }));
    EXPECT_EQ(coordinator.state().kind(), Kind::Completed) << coordinator.state().errorDescription().toStdString();
    // Only the second dictation's file is on disk.
    EXPECT_EQ(recordingFiles().size(), 1);
}

}  // namespace
