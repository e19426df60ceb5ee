// The sound server or the microphone goes away mid-recording: the real
// capture, recorder and encoder against a PulseAudio server of this test's
// own (so that it can be killed). Its microphones "lossmic" (recorded from)
// and "sparemic" hear what the test writes into their pipes, so audio
// arrives exactly when the test says; "sparemic" hears the speech once
// "lossmic" is unplugged.
#include "AudioTestSupport.h"
#include "SystemRecorder.h"
#include "support/PrivateSoundServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>

#include <fcntl.h>
#include <unistd.h>

#include <vector>

using namespace ondral;
using namespace ondral::test;
using namespace std::chrono_literals;

namespace {

constexpr int kRate = 16000;

// The private server with the two microphones, which hear the test's pipes.
class SpeakingSoundServer {
public:
    ~SpeakingSoundServer()
    {
        stopSpeaking();
        for (const int pipe : pipes_)
            ::close(pipe);
        kill();
    }

    static std::optional<QString> missingTool() { return PrivateSoundServer::missingTool(); }
    void aim() { server_.aim(); }

    // Starts the server (again, after kill()) and points this process at it;
    // why it failed, if it did. Speech goes to "lossmic" again.
    std::optional<QString> start()
    {
        for (const int pipe : std::exchange(pipes_, {}))
            ::close(pipe);
        speaker_ = 0;
        QStringList modules;
        for (const QString& name : {QStringLiteral("lossmic"), QStringLiteral("sparemic")}) {
            QFile::remove(server_.filePath(name));  // the pipe of a server killed before
            modules << QStringLiteral("module-pipe-source source_name=%1 file=%2 format=s16le rate=%3 channels=1")
                           .arg(name, server_.filePath(name))
                           .arg(kRate);
        }
        if (std::optional<QString> failure = server_.start(modules))
            return failure;
        server_.pactl({QStringLiteral("set-default-source"), QStringLiteral("lossmic")});
        // Writes into the pipe of an unloaded microphone fail rather than end the process.
        ::signal(SIGPIPE, SIG_IGN);
        for (const QString& name : {QStringLiteral("lossmic"), QStringLiteral("sparemic")}) {
            const int pipe = ::open(QFile::encodeName(server_.filePath(name)).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (pipe < 0)
                return QStringLiteral("the pipe of %1 cannot be opened").arg(name);
            pipes_.push_back(pipe);
        }
        return std::nullopt;
    }

    // Unloads the microphone `name`.
    bool unplug(const QString& name)
    {
        QByteArray modules;
        server_.pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("modules")}, &modules);
        for (const QString& line : QString::fromUtf8(modules).split(QLatin1Char('\n'))) {
            if (line.contains(QStringLiteral("source_name=") + name + QLatin1Char(' '))) {
                speaker_ = 1;  // the user goes on speaking; the spare microphone hears it from now on
                return server_.pactl({QStringLiteral("unload-module"), line.section(QLatin1Char('\t'), 0, 0)});
            }
        }
        return false;
    }

    // Speech into the microphone as it would come: 20 ms every 20 ms.
    void speak()
    {
        speaking_.disconnect();
        QObject::connect(&speaking_, &QTimer::timeout, [this] {
            if (speaker_ >= pipes_.size())
                return;  // a restart that failed left no pipes
            const QByteArray tone = richSignal(kRate, 0.02);
            [[maybe_unused]] const ssize_t written =
                ::write(pipes_[speaker_], tone.constData(), static_cast<size_t>(tone.size()));
        });
        speaking_.start(20);
    }
    void stopSpeaking() { speaking_.stop(); }

    void kill() { server_.kill(); }

private:
    PrivateSoundServer server_;
    QTimer speaking_;
    std::vector<int> pipes_;
    std::size_t speaker_ = 0;  // the pipe that hears the speech
};

struct Loss {
    const char* name;
    void (*cause)(SpeakingSoundServer&);
    const char* told;  // the notice's title
};

void PrintTo(const Loss& loss, std::ostream* out)
{
    *out << loss.name;
}

class CaptureLossTest : public ::testing::TestWithParam<Loss> {};

TEST_P(CaptureLossTest, TheRecordingKeepsWhatWasCapturedAndEndsAtOnce)
{
    if (const std::optional<QString> missing = SpeakingSoundServer::missingTool())
        GTEST_SKIP() << missing->toStdString();
    SpeakingSoundServer server;
    if (const std::optional<QString> failure = server.start())
        FAIL() << failure->toStdString();
    if (!haveFfprobe())
        GTEST_SKIP() << "ffprobe (Debian package ffmpeg) is needed to check the recording";
    QTemporaryDir dir;
    SystemRecorder system(dir.filePath(QStringLiteral("Recordings")), QStringLiteral("lossmic"));
    ASSERT_EQ(system.devices.selectedDevice().id, QStringLiteral("lossmic")) << "the private server's microphone is not listed";
    AudioRecorder& recorder = system.recorder;
    platform::fake::RecordingUserNotificationCenter& notifications = system.notifications;
    QSignalSpy lost(&recorder, &Recorder::captureLost);

    server.speak();
    ASSERT_TRUE(succeeded(recorder.startRecording()));
    ASSERT_TRUE(waitUntil([&] { return recorder.recordingDuration() >= 1.5; }, 8s));
    ASSERT_GT(recorder.audioLevel(), 0.2f);

    GetParam().cause(server);
    QElapsedTimer sinceLoss;
    sinceLoss.start();
    ASSERT_TRUE(waitUntil([&] { return lost.count() == 1; }, platform::PulseAudioCaptureSource::kStallTimeout + 2s))
        << "the recorder went on as if nothing had happened";
    EXPECT_LT(sinceLoss.elapsed(), (platform::PulseAudioCaptureSource::kStallTimeout + 500ms).count());
    EXPECT_EQ(recorder.audioLevel(), 0.0f);
    ASSERT_EQ(notifications.added.size(), 1u);
    EXPECT_EQ(notifications.added[0].title, QString::fromUtf8(GetParam().told));
    // The clock of the recording stops with the audio.
    const double held = recorder.recordingDuration();
    waitUntil([] { return false; }, 500ms);
    EXPECT_EQ(recorder.recordingDuration(), held);
    EXPECT_TRUE(recorder.isRecording()) << "the recording waits for its owner's stop";

    const std::optional<AudioRecording> recording = resultOf(recorder.stopRecording());
    ASSERT_TRUE(recording);
    EXPECT_GE(recording->duration().seconds(), 1.5);
    EXPECT_LE(recording->duration().seconds(), 1.5 + 0.5);
    const auto probed = probeAudio(recording->fileURL().toLocalFile());
    ASSERT_TRUE(probed) << "the file is not a playable M4A";
    EXPECT_NEAR(probed->duration, recording->duration().seconds(), 0.07);
    EXPECT_GT(rms(decodeWithFfmpeg(recording->fileURL().toLocalFile())), 1000.0) << "the speech is not in the file";
}

INSTANTIATE_TEST_SUITE_P(
    Causes, CaptureLossTest,
    ::testing::Values(Loss{"MicrophoneGoesSilent", [](SpeakingSoundServer& server) { server.stopSpeaking(); },
                           "Audio device disconnected during recording"},
                      // The server moves the capture to the other microphone, which goes on delivering.
                      Loss{"MicrophoneUnplugged",
                           [](SpeakingSoundServer& server) {
                               ASSERT_TRUE(server.unplug(QStringLiteral("lossmic")));
                           },
                           "Audio device disconnected during recording"},
                      Loss{"SoundServerKilled", [](SpeakingSoundServer& server) { server.kill(); },
                           "The sound server went away during the recording"}),
    [](const ::testing::TestParamInfo<Loss>& info) { return std::string(info.param.name); });

// Records the speech the server hears for a while; the recording, or a test
// failure saying why there is none.
std::optional<AudioRecording> dictate(AudioRecorder& recorder)
{
    if (!succeeded(recorder.startRecording()))
        return std::nullopt;
    waitUntil([] { return false; }, 1300ms);
    return resultOf(recorder.stopRecording());
}

void expectSpeechIn(const std::optional<AudioRecording>& recording)
{
    ASSERT_TRUE(recording);
    EXPECT_GT(rms(decodeWithFfmpeg(recording->fileURL().toLocalFile())), 1000.0) << "the speech is not in the file";
}

// Each recording looks for the sound server anew: one that restarted, or
// that started only after the recorder was made, is recorded from; and one
// without microphones is told apart from none, to the user too: without a
// server no device choice helps.
TEST(SoundServerReturns, RecordingWorksAgainOnceTheServerRuns)
{
    if (const std::optional<QString> missing = SpeakingSoundServer::missingTool())
        GTEST_SKIP() << missing->toStdString();
    if (!haveFfprobe())
        GTEST_SKIP() << "ffmpeg is needed to check the recordings";
    QTemporaryDir dir;

    // Made while no server runs.
    SpeakingSoundServer server;
    server.aim();
    SystemRecorder system(dir.filePath(QStringLiteral("Recordings")), QStringLiteral("lossmic"));
    EXPECT_EQ(system.microphone.authorizationStatus(), platform::MicrophoneAuthorization::NotDetermined);
    EXPECT_FALSE(system.microphone.soundServerAnswers());
    EXPECT_EQ(recorderErrorOf(system.recorder.startRecording()), AudioRecorderError::Code::SoundServerUnavailable);

    if (const std::optional<QString> failure = server.start())
        FAIL() << failure->toStdString();
    server.speak();
    EXPECT_EQ(system.microphone.authorizationStatus(), platform::MicrophoneAuthorization::Authorized);
    expectSpeechIn(dictate(system.recorder));

    // The server goes away between two dictations and comes back a while later.
    server.stopSpeaking();
    server.kill();
    ASSERT_TRUE(waitUntil([&] { return !system.microphone.soundServerAnswers(); }, 5s));
    EXPECT_EQ(recorderErrorOf(system.recorder.startRecording()), AudioRecorderError::Code::SoundServerUnavailable);
    waitUntil([] { return false; }, 3500ms);
    if (const std::optional<QString> failure = server.start())
        FAIL() << failure->toStdString();
    server.speak();
    expectSpeechIn(dictate(system.recorder));
    EXPECT_TRUE(system.notifications.added.empty()) << system.notifications.added[0].title.toStdString();

    // A server without microphones is told apart from none.
    server.stopSpeaking();
    ASSERT_TRUE(server.unplug(QStringLiteral("lossmic")) && server.unplug(QStringLiteral("sparemic")));
    EXPECT_EQ(system.microphone.authorizationStatus(), platform::MicrophoneAuthorization::NotDetermined);
    EXPECT_TRUE(system.microphone.soundServerAnswers());
    EXPECT_EQ(recorderErrorOf(system.recorder.startRecording()), AudioRecorderError::Code::DeviceUnavailable);
}

}  // namespace
