// One dictation from start to pasted text with the real parts: the recorder
// encoding a tone fed to it into an M4A file, the engine posting that file to
// the loopback backend, the vocabulary and preset steps asking it too, and
// the clipboard paste through XTest into another X client's text field.
#include "dictation/TranscriptionCoordinator.h"

#include "audio/AudioDeviceManager.h"
#include "audio/AudioRecorder.h"
#include "audio/AudioTranscoder.h"
#include "core/AppSettings.h"
#include "core/DeviceIdentifier.h"
#include "core/HTTPClient.h"
#include "core/KeychainStore.h"
#include "core/ServiceConfig.h"
#include "dictation/CompositePostProcessor.h"
#include "dictation/EngineDeviceIdentifier.h"
#include "dictation/MediaController.h"
#include "dictation/NetworkClient.h"
#include "dictation/PasteClient.h"
#include "dictation/PresetManager.h"
#include "dictation/SupabaseTranscriptionEngine.h"
#include "dictation/VocabularyPostProcessor.h"
#include "platform/Accessibility.h"
#include "platform/Bundle.h"
#include "platform/InMemoryUserDefaults.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/fake/FakeAudioCaptureSource.h"
#include "platform/fake/FakeAudioDeviceProvider.h"
#include "platform/fake/FakeAudioExporter.h"
#include "platform/fake/FakeHardwareIdentity.h"
#include "platform/fake/FakeLoginItems.h"
#include "platform/fake/FakeMediaPlayers.h"
#include "platform/fake/FakeMicrophoneAccess.h"
#include "platform/fake/FakeWorkspace.h"
#include "platform/fake/InMemoryKeychain.h"
#include "platform/fake/ManualClock.h"
#include "platform/fake/ManualScheduler.h"
#include "platform/fake/RecordingUserNotificationCenter.h"
#include "platform/linux/FfmpegAudioFileWriter.h"

#include "dictation/PasteTargetProcess.h"
#include "support/EventLoop.h"
#include "support/LoopbackHttpStub.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ondral;
using namespace std::chrono_literals;
using test::RecordedRequest;
using test::StubResponse;

namespace {

// The single capture device, scripted below as both the only device and the default.
const platform::CaptureDeviceInfo kMicrophone{QStringLiteral("alsa_input.test"), QStringLiteral("Test Microphone")};

// A body that is not a JSON object yields an empty object, so the value checks below then fail.
QJsonObject jsonBody(const RecordedRequest& request)
{
    return QJsonDocument::fromJson(request.body).object();
}

TEST(DictationEndToEnd, ARecordingBecomesTextInAnotherApplication)
{
    // Pasting through XTest needs a trusted process; without one the test skips instead of
    // failing.
    if (!platform::Accessibility::system().isProcessTrusted())
        GTEST_SKIP() << "needs an X11 display with XTEST (run through scripts/with-test-services.sh)";

    // A separate process holding a text field; its first report must be "ready", meaning it has
    // the keyboard focus.
    test::PasteTarget target;
    ASSERT_EQ(target.next(), QStringLiteral("ready")) << "the paste target never got the keyboard focus";

    // The backend: transcription, vocabulary correction and the grammar preset.
    test::LoopbackHttpStub backend;
    // The transcript comes back padded with spaces and with "teh". The vocabulary step fixes the
    // word, and the preset capitalises the text and adds a period. Any other path gets 404.
    backend.setHandler([](const RecordedRequest& request) {
        if (request.path() == QStringLiteral("/functions/v1/transcribe"))
            return StubResponse::json(200, R"({"text":" please send teh report ","language":"en"})");
        if (request.path() == QStringLiteral("/functions/v1/process-transcription"))
            return StubResponse::json(200, R"({"text":"please send the report","preset":"vocabulary"})");
        if (request.path() == QStringLiteral("/functions/v1/process-preset"))
            return StubResponse::json(200, R"({"processedText":"Please send the report.","preset":"grammar"})");
        return StubResponse::reply(404);
    });
    platform::Bundle bundle{{{QStringLiteral("SUPABASE_URL"), backend.url().toString()},
                             {QStringLiteral("SUPABASE_ANON_KEY"), QStringLiteral("anon-key")}}};
    ServiceConfig config{&bundle};

    platform::InMemoryUserDefaults defaults;
    platform::fake::FakeLoginItems loginItems;
    AppSettings settings{defaults, loginItems, QStringLiteral("com.tessaro.Ondral")};
    // Turns the vocabulary step on so it sends its request.
    settings.setVocabularyEnabled(true);
    settings.setCopyTextOnRecordingStop(true);
    // The clipboard is not restored after the paste, so the pasted text stays on the clipboard.
    settings.setRestoreClipboardAfterPaste(false);
    // Ephemeral audio, checked at the end: the recording must not remain on disk.
    settings.setEphemeralAudioForCloud(true);

    // The recorder: the real one and its encoder, fed by hand, on a test clock.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString recordings = dir.filePath(QStringLiteral("Recordings"));
    platform::fake::ManualClock clock;
    // The manual clock and scheduler drive only the recorder; the coordinator below uses the
    // system clock and the main scheduler.
    platform::fake::ManualScheduler scheduler{clock};
    platform::fake::FakeAudioDeviceProvider devices;
    devices.script({kMicrophone}, kMicrophone);
    platform::fake::FakeMicrophoneAccess microphone;
    AudioDeviceManager deviceManager{devices, microphone, settings};
    platform::fake::FakeAudioCaptureSource capture;
    platform::FfmpegAudioFileWriterFactory encoder;
    // One notification recorder serves both the recorder and the paste, so the empty check later
    // covers both.
    platform::fake::RecordingUserNotificationCenter notifications;  // the recorder's and the paste's
    auto recorder = std::make_shared<AudioRecorder>(
        deviceManager, 16000.0, AudioRecorder::Services{capture, encoder, clock, scheduler, notifications, recordings});

    // The engine and the text steps.
    platform::fake::InMemoryKeychain keychain;
    KeychainStore keychainStore{keychain, config};
    platform::fake::FakeHardwareIdentity hardware{QStringLiteral("02:fc:00:00:00:01"), QStringLiteral("machine")};
    EngineDeviceIdentifier engineIdentifier{defaults, hardware};
    platform::fake::FakeAudioExporter exporter;
    auto engine = std::make_shared<SupabaseTranscriptionEngine>(
        TranscriptionProviderConfig::standard(backend.url().toString()), std::make_shared<NetworkClient>(),
        std::make_shared<AudioTranscoder>(exporter), keychainStore, engineIdentifier, clock);
    // The vocabulary step's identifier is built from a hardware identity given no values.
    platform::fake::FakeHardwareIdentity noMachineId;
    DeviceIdentifier vocabularyIdentifier{defaults, noMachineId};
    platform::fake::FakeWorkspace workspace;
    auto vocabulary = std::make_shared<VocabularyPostProcessor>(settings, true, std::make_shared<HTTPClient>(), config,
                                                                vocabularyIdentifier, workspace);
    auto postProcessor =
        std::make_shared<CompositePostProcessor>(std::vector<std::shared_ptr<TextPostProcessor>>{vocabulary});

    // The paste: the application's clipboard and XTest, notifications kept here.
    const PasteServices system = PasteServices::system();
    // Uses the system's paste services, except that notifications go to the test's recorder.
    auto paste = std::make_shared<ClipboardPasteClient>(
        settings, PasteServices{system.pasteboard, system.keys, system.accessibility, notifications, system.scheduler,
                                system.workspace, system.hotKeys});

    platform::fake::FakeMediaPlayers players;
    MediaController media{players, settings};
    platform::NotificationCenter applicationNotifications;
    PresetManager presets{defaults, applicationNotifications, clock};
    // Selecting the grammar preset adds the third request, to the process-preset path.
    presets.selectPreset(TranscriptionPreset::Grammar);

    TranscriptionCoordinator coordinator(
        recorder, engine, postProcessor, paste, settings, media, presets,
        {[] { return std::make_shared<HTTPClient>(); }, config, platform::Clock::system()}, platform::Scheduler::main());

    QFuture<void> start = coordinator.startRecording();
    ASSERT_TRUE(test::waitUntil([&] { return start.isFinished(); }));
    ASSERT_FALSE(start.isCanceled()) << "the recording did not start";
    // A second and a half of speech.
    for (int tick = 0; tick < 30; ++tick) {
        capture.pushTone(0.05, 0.5);
        scheduler.advance(50ms);
    }
    QFuture<void> stop = coordinator.stopRecording();
    // The 20 s wait covers encoding and three HTTP round trips.
    ASSERT_TRUE(test::waitUntil([&] { return stop.isFinished(); }, 20s));
    ASSERT_EQ(coordinator.state().kind(), TranscriptionState::Kind::Completed)
        << coordinator.state().errorDescription().toStdString();

    const QString expected = QStringLiteral("Please send the report.");
    // The last transcription is the preset's output, not the raw transcript.
    EXPECT_EQ(coordinator.lastTranscription(), expected);
    // The other process reports the text that arrived in its field.
    EXPECT_EQ(target.waitForText(expected), expected);
    EXPECT_TRUE(notifications.added.empty());

    // What travelled: the encoded recording, then each step's text in turn.
    const std::vector<RecordedRequest> requests = backend.requests();
    // Exactly three requests, in pipeline order.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].path(), QStringLiteral("/functions/v1/transcribe"));
    // The audio goes as a multipart part named "audio", with the recorder's file name.
    EXPECT_TRUE(requests[0].body.contains("name=\"audio\"; filename=\"recording_"));
    // "ftypM4A" is the file-type box of an M4A file, so the encoder's output was uploaded as it
    // is.
    EXPECT_TRUE(requests[0].body.contains("ftypM4A")) << "the audio part is no M4A file";
    EXPECT_EQ(requests[1].path(), QStringLiteral("/functions/v1/process-transcription"));
    // The vocabulary step receives the transcript trimmed of its surrounding spaces, with the typo
    // still in it.
    EXPECT_EQ(jsonBody(requests[1]).value("text"), QStringLiteral("please send teh report"));
    EXPECT_EQ(requests[2].path(), QStringLiteral("/functions/v1/process-preset"));
    // The preset step receives the vocabulary step's output, so the steps run one after the other.
    EXPECT_EQ(jsonBody(requests[2]).value("text"), QStringLiteral("please send the report"));
    EXPECT_EQ(jsonBody(requests[2]).value("preset"), QStringLiteral("grammar"));

    // Ephemeral audio: nothing of the dictation is left on disk.
    EXPECT_TRUE(QDir(recordings).entryList(QDir::Files).isEmpty())
        << QDir(recordings).entryList().join(' ').toStdString();
}

}  // namespace
