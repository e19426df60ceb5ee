// Cancelling a dictation ends the transfers it started: the real engine,
// vocabulary and preset steps against a loopback backend whose answer to one
// of them is a slow 503, the kind of failure the HTTP client repeats.
#include "dictation/TranscriptionCoordinator.h"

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
#include "dictation/PresetManager.h"
#include "dictation/SupabaseTranscriptionEngine.h"
#include "dictation/VocabularyPostProcessor.h"
#include "platform/Bundle.h"
#include "platform/InMemoryUserDefaults.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/fake/FakeAudioExporter.h"
#include "platform/fake/FakeHardwareIdentity.h"
#include "platform/fake/FakeLoginItems.h"
#include "platform/fake/FakeMediaPlayers.h"
#include "platform/fake/FakeWorkspace.h"
#include "platform/fake/InMemoryKeychain.h"
#include "platform/fake/ManualClock.h"

#include "dictation/CoordinatorFakes.h"
#include "support/FutureResults.h"
#include "support/LoopbackHttpStub.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ondral;
using namespace std::chrono_literals;
using test::RecordedRequest;
using test::StubResponse;

namespace {

// Counts recorded requests with this path; anything above one means the transfer was repeated.
int requestsTo(const test::LoopbackHttpStub& backend, const QString& path)
{
    int count = 0;
    for (const RecordedRequest& request : backend.requests())
        count += request.path() == path ? 1 : 0;
    return count;
}

TEST(DictationCancel, EndsEveryTransferOfTheDictationWithoutARepeat)
{
    // The three backend paths, for the engine, the vocabulary step and the preset step.
    const QString transcribe = QStringLiteral("/functions/v1/transcribe");
    const QString vocabulary = QStringLiteral("/functions/v1/process-transcription");
    const QString preset = QStringLiteral("/functions/v1/process-preset");

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    test::LoopbackHttpStub backend;
    // Every step answers at once, but for `failing`.
    const auto answerAllBut = [&](const QString& failing) {
        backend.reset();
        backend.setHandler([failing, transcribe, vocabulary](const RecordedRequest& request) {
            // The chosen path answers 503 only after 150 ms, which leaves time to end the
            // dictation while that request is in flight.
            if (request.path() == failing)
                return StubResponse::reply(503, "busy").after(150ms);
            if (request.path() == transcribe)
                return StubResponse::json(200, R"({"text":"hello world","language":"en"})");
            if (request.path() == vocabulary)
                return StubResponse::json(200, R"({"text":"hello world","preset":"vocabulary"})");
            // Any other path, here the preset one, gets the grammar answer.
            return StubResponse::json(200, R"({"processedText":"Hello world.","preset":"grammar"})");
        });
    };
    // Points the service URL at the loopback stub, with a test anon key.
    platform::Bundle bundle{{{QStringLiteral("SUPABASE_URL"), backend.url().toString()},
                             {QStringLiteral("SUPABASE_ANON_KEY"), QStringLiteral("anon-key")}}};
    ServiceConfig config{&bundle};

    platform::InMemoryUserDefaults defaults;
    platform::fake::FakeLoginItems loginItems;
    AppSettings settings{defaults, loginItems, QStringLiteral("com.tessaro.Ondral")};
    // With vocabulary on, the vocabulary step sends its request.
    settings.setVocabularyEnabled(true);
    platform::fake::ManualClock clock;
    platform::fake::InMemoryKeychain keychain;
    KeychainStore keychainStore{keychain, config};
    platform::fake::FakeHardwareIdentity hardware{QStringLiteral("02:fc:00:00:00:01"), QStringLiteral("machine")};
    EngineDeviceIdentifier engineIdentifier{defaults, hardware};
    DeviceIdentifier deviceIdentifier{defaults, hardware};
    platform::fake::FakeAudioExporter exporter;
    platform::fake::FakeWorkspace workspace;
    platform::fake::FakeMediaPlayers players;
    MediaController media{players, settings};
    platform::NotificationCenter notifications;
    PresetManager presets{defaults, notifications, clock};
    // Selecting the grammar preset makes the preset request follow the vocabulary step.
    presets.selectPreset(TranscriptionPreset::Grammar);

    // The fake recorder answers at once and writes its small files into the temporary folder.
    auto recorder = std::make_shared<test::FakeRecorder>(dir.path());
    auto engine = std::make_shared<SupabaseTranscriptionEngine>(
        TranscriptionProviderConfig::standard(backend.url().toString()), std::make_shared<NetworkClient>(),
        std::make_shared<AudioTranscoder>(exporter), keychainStore, engineIdentifier, clock);
    // The chain holds only the vocabulary step, so the preset request does not come from this
    // chain.
    auto postProcessor = std::make_shared<CompositePostProcessor>(std::vector<std::shared_ptr<TextPostProcessor>>{
        std::make_shared<VocabularyPostProcessor>(settings, true, std::make_shared<HTTPClient>(), config,
                                                  deviceIdentifier, workspace)});
    auto paste = std::make_shared<test::FakePasteClient>();
    TranscriptionCoordinator coordinator(recorder, engine, postProcessor, paste, settings, media, presets,
                                         {[] { return std::make_shared<HTTPClient>(); }, config, clock},
                                         platform::Scheduler::main());

    // Six rounds: each step fails once ended by cancel and once by reset. The same coordinator
    // serves every round, so each round also relies on the last one leaving it idle.
    for (const QString& step : {transcribe, vocabulary, preset}) {
        for (const bool viaReset : {false, true}) {
            SCOPED_TRACE((step + (viaReset ? " reset" : " cancel")).toStdString());
            answerAllBut(step);
            ASSERT_TRUE(test::succeeded(coordinator.startRecording()));
            const QFuture<void> stop = coordinator.stopRecording();
            // Waits until the failing step's request has arrived, so the cancel or reset meets a
            // transfer in flight.
            ASSERT_TRUE(test::waitUntil([&] { return requestsTo(backend, step) == 1; }));

            if (viaReset)
                coordinator.reset();
            else
                ASSERT_TRUE(test::succeeded(coordinator.cancel()));
            // The 503 would have come 150 ms in, and each repeat as soon as it had.
            test::waitUntil([] { return false; }, 450ms);
            EXPECT_EQ(requestsTo(backend, step), 1) << "the transfer went on after the dictation ended";
            // The stop future, which spans the whole dictation, ends cancelled.
            EXPECT_TRUE(stop.isCanceled());
            // The coordinator is back to idle and nothing was pasted.
            EXPECT_EQ(coordinator.state(), TranscriptionState::idle());
            EXPECT_TRUE(paste->pasted.isEmpty());
        }
    }
}

}  // namespace
