/*
 * Tests how AppModel builds and tears down the application's services over test::FakeServices,
 * which appends an entry to `order` as it builds each service. The build tests check the
 * dependency order, the engine configuration taken from the bundle, and that a malformed backend
 * URL throws ConfigurationError before the paste client is built. The flag tests check that change
 * signals fire only on a real change. The teardown tests reset a unique_ptr to the model
 * mid-dictation and check that paused media is resumed and that dropped dictations are reported
 * through the recording notice center; the BackendNotice test calls the free reporting functions
 * directly.
 */
#include "app/AppModel.h"
#include "app/BackendNotice.h"
#include "core/ShownText.h"

#include "dictation/TranscriptionProviderConfig.h"
#include "onboarding/OnboardingViewModel.h"

#include "app/AppFixture.h"
#include "support/EventLoop.h"
#include "support/FutureResults.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

using namespace ondral;
using namespace std::chrono_literals;

namespace {

TEST(AppModel, BuildsItsServicesInTheOrderTheyDependOnEachOther)
{
    test::FakeServices services;
    services.appSettings.setTranscriptionLanguage(QStringLiteral("de"));
    AppModel model(services);

    // Entries are appended as the fake builds each service, and the recorder and engine entries
    // also carry a value, so a wrong value or a wrong order both show in this one comparison.
    EXPECT_EQ(services.order, (QStringList{"shortcutManager", "updateManager", "settings", "audioDeviceManager",
                                           "recorder 16000", "serviceConfig",
                                           "engine https://project.example.com/functions/v1/transcribe", "pasteClient",
                                           "vocabularyStep", "presetManager", "mediaController", "presetServices",
                                           "userNotifications"}));
    // The engine's configuration ignores the language setting.
    ASSERT_TRUE(services.engineConfig);
    EXPECT_EQ(services.engineConfig->modelId, "openai:whisper-1");
    EXPECT_EQ(services.engineConfig->apiKeyRef, "supabase");
    EXPECT_EQ(services.engineConfig->request.languageHint, std::nullopt);
    EXPECT_EQ(&model.shortcutManager(), &services.shortcuts);
    // The default FakeServices provide no update manager, so the accessor returns null.
    EXPECT_EQ(model.updateManager(), nullptr);
    EXPECT_EQ(model.transcription().state().kind(), TranscriptionState::Kind::Idle);
    EXPECT_EQ(model.transcription().lastTranscription(), "");
}

TEST(AppModel, AMalformedBackendUrlStopsTheBuildWithTheEntryInTheMessage)
{
    struct Case {
        QVariant configured;
        std::optional<QString> message;  // none: the model is built
    };
    // Every expected message is this prefix followed by the configured value in quotes.
    const QString invalid = "Invalid backend URL configuration: \"SUPABASE_URL\" in /opt/Ondral/Info.json is not an "
                            "http(s) URL with a host: ";
    // The cases cover a non-URL, a non-http scheme, a URL with no host, a trailing newline shown
    // escaped, an overlong value cut to kShownTextLimit - 1 characters plus an ellipsis, and two
    // values that are accepted.
    const std::vector<Case> cases{
        {QStringLiteral("not a url"), invalid + "\"not a url\""},
        {QStringLiteral("ftp://files.example.com"), invalid + "\"ftp://files.example.com\""},
        {QStringLiteral("https://"), invalid + "\"https://\""},
        // What looks right but is not shows what is wrong.
        {QStringLiteral("http://127.0.0.1:32941\n"), invalid + R"("http://127.0.0.1:32941\n")"},
        // A long value is cut to what a message can show.
        {QString(100000, u'x'), invalid + "\"" + QString(kShownTextLimit - 1, u'x') + "…\""},
        // Not configured at all: the placeholder, which forms a URL.
        {QStringLiteral("$(SUPABASE_URL)"), std::nullopt},
        {QVariant(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.configured.toString().toStdString());
        test::FakeServices services;
        // An invalid QVariant leaves the URL entry out of the map entirely.
        services.bundle = platform::Bundle(
            c.configured.isValid() ? QVariantMap{{"SUPABASE_URL", c.configured}} : QVariantMap{}, "/opt/Ondral/Info.json");
        if (!c.message) {
            EXPECT_NO_THROW(AppModel{services});
            continue;
        }
        // The throw has to come from the constructor; reaching ADD_FAILURE means the model was
        // built.
        try {
            AppModel model(services);
            ADD_FAILURE() << "built";
        } catch (const ConfigurationError& error) {
            EXPECT_EQ(error.message(), *c.message);
            // what() must carry the same text, UTF-8 encoded, as message().
            EXPECT_EQ(QString::fromUtf8(error.what()), *c.message);
        }
        // Nothing was built that could send a recording anywhere.
        EXPECT_FALSE(services.order.contains(QStringLiteral("pasteClient")));
    }
}

TEST(AppModel, ItsFlagsStartFalseAndAnnounceOnlyChanges)
{
    test::FakeServices services;
    AppModel model(services);
    EXPECT_FALSE(model.isInitialized());
    EXPECT_FALSE(model.isFirstLaunch());
    QSignalSpy initialized(&model, &AppModel::isInitializedChanged);
    QSignalSpy firstLaunch(&model, &AppModel::isFirstLaunchChanged);
    // Two calls with true give one signal; setting first launch to false, which it already is,
    // gives none.
    model.setInitialized(true);
    model.setInitialized(true);
    model.setFirstLaunch(false);
    EXPECT_TRUE(model.isInitialized());
    EXPECT_EQ(initialized.count(), 1);
    EXPECT_EQ(firstLaunch.count(), 0);
}

TEST(AppModel, ItsOnboardingModelReadsTheStoredCompletionAndAMissingInputAsNotAuthorised)
{
    for (const bool completed : {false, true}) {
        test::FakeServices services;
        services.appSettings.setOnboardingCompleted(completed);
        services.microphone.status = platform::MicrophoneAuthorization::NotDetermined;  // no input can be opened
        AppModel model(services);
        // Comparing addresses checks that the view model works on the model's own settings and
        // shortcut manager.
        OnboardingViewModel& onboarding = model.onboardingViewModel();
        EXPECT_EQ(onboarding.isCompleted(), completed);
        EXPECT_EQ(&onboarding.settings(), &services.appSettings);
        EXPECT_EQ(&onboarding.shortcutManager(), &services.shortcuts);
        EXPECT_EQ(onboarding.microphone().authorizationStatus(), platform::MicrophoneAuthorization::Denied)
            << "the flow shows how to set up a microphone, it asks nobody";
    }
}

// The application quits mid-dictation: the players hear the resume over the
// bus, later than the model is gone, and the model waits for them.
TEST(AppModel, ItsEndWaitsForPausedMediaToPlayAgain)
{
    test::FakeServices services;
    services.appSettings.setPauseMediaDuringRecording(true);
    // A single player is reported as playing, so starting a recording pauses exactly that one.
    services.players.statuses.insert(QStringLiteral("music"), QStringLiteral("Playing"));
    auto model = std::make_unique<AppModel>(services);
    ASSERT_TRUE(test::succeeded(model->transcription().startRecording()));
    ASSERT_EQ(services.players.calls, QStringList{"Pause music"});

    // Replies are held and then released 300 ms later by a timer, which can only fire if the event
    // loop turns while the model is being destroyed.
    services.players.holdReplies = true;
    QTimer::singleShot(300ms, [&] { services.players.release(); });
    QElapsedTimer ending;
    ending.start();
    model.reset();
    EXPECT_EQ(services.players.calls, (QStringList{"Pause music", "Play music"}));
    // Ending before kMediaResumeWait runs out shows the wait stopped when the reply arrived, not
    // at its limit.
    EXPECT_LT(ending.elapsed(), AppModel::kMediaResumeWait.count());
}

// Quitting while dictations are under way drops them, and says so once,
// naming where their recordings are kept; the one being recorded is closed
// and kept too.
TEST(AppModel, AQuitThatDropsADictationSaysSoAndWhereItsRecordingIs)
{
    struct Case {
        const char* name;
        bool transcribing;
        bool recording;
        bool ephemeral;
        QString title;  // empty: nothing is told
        int kept;
    };
    const std::vector<Case> cases{
        {"nothing under way", false, false, false, {}, 0},
        {"transcribing", true, false, false, "Dictation not transcribed", 1},
        {"recording", false, true, false, "Dictation not transcribed", 1},
        {"both", true, true, false, "Dictations not transcribed", 2},
        {"ephemeral", true, false, true, "Dictation not transcribed", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::FakeServices services;
        services.appSettings.setEphemeralAudioForCloud(c.ephemeral);
        auto model = std::make_unique<AppModel>(services);
        TranscriptionCoordinator& coordinator = model->transcription();
        // The engine holds its answer, so a stopped recording is still being transcribed when the
        // model is reset.
        services.engine->hold = true;
        if (c.transcribing) {
            ASSERT_TRUE(test::succeeded(coordinator.startRecording()));
            coordinator.stopRecording();
            // Waiting until the engine holds the request makes sure the dictation reached it
            // before the quit.
            ASSERT_TRUE(test::waitUntil([&] { return services.engine->answer.isHeld(); }));
        }
        if (c.recording) {
            ASSERT_TRUE(test::succeeded(coordinator.startRecording()));
        }

        model.reset();
        if (c.title.isEmpty()) {
            EXPECT_TRUE(services.notices.added.empty());
            continue;
        }
        ASSERT_EQ(services.notices.added.size(), 1u);
        const platform::UserNotification& told = services.notices.added[0];
        EXPECT_EQ(told.title, c.title);
        // Kept recordings are .m4a files in the fixture's folder; each one's path must appear in
        // the notice body, and with ephemeral audio no file is kept.
        const QStringList files = QDir(services.folder.path()).entryList({"*.m4a"}, QDir::Files);
        EXPECT_EQ(files.size(), c.kept);
        for (const QString& file : files)
            EXPECT_TRUE(told.body.contains(services.folder.filePath(file))) << told.body.toStdString();
        if (c.ephemeral) {
            EXPECT_EQ(told.body, "Ondral quit before it could transcribe what you said. \"Use Ephemeral Audio for "
                                 "Cloud\" is on, so its recording was not kept.");
        }
    }
}

// An unconfigured backend is told once at start, with why and what to do;
// a configured one is not mentioned.
TEST(BackendNotice, AnUnconfiguredBackendIsToldOnceWithWhy)
{
    const platform::Bundle configured({{"SUPABASE_URL", "https://project.example.com"}, {"SUPABASE_ANON_KEY", "k"}});
    // The bundle's path and reason make up the start of the notice body checked below.
    const platform::Bundle broken({}, "/opt/Ondral/Info.json", "is empty");
    platform::fake::RecordingUserNotificationCenter notifications;

    reportUnconfiguredBackend(ServiceConfig(&configured), notifications);
    EXPECT_TRUE(notifications.added.empty());

    reportUnconfiguredBackend(ServiceConfig(&broken), notifications);
    ASSERT_EQ(notifications.added.size(), 1u);
    EXPECT_EQ(notifications.added[0].title, "Ondral's backend is not configured");
    EXPECT_TRUE(notifications.added[0].body.startsWith("/opt/Ondral/Info.json is empty. ")) << notifications.added[0].body.toStdString();

    // A start that fails is shown too, and waits for no server that is not there.
    notifications.failure = "no notification server";
    reportStartFailure("Invalid backend URL configuration: x", notifications);
    ASSERT_EQ(notifications.added.size(), 2u);
    EXPECT_EQ(notifications.added[1].body, "Invalid backend URL configuration: x");
}

}  // namespace
