// The models of the permission, shortcut and preset steps over fakes.
#include "OnboardingFixture.h"

#include "onboarding/PermissionStepModels.h"
#include "onboarding/PresetsStepModel.h"
#include "onboarding/PromptlessMicrophoneAccess.h"
#include "onboarding/ShortcutsStepModel.h"
#include "shortcuts/ShortcutEditing.h"

#include "platform/fake/FakeAudioDeviceProvider.h"
#include "platform/linux/PulseAudioMicrophoneAccess.h"

#include <QCoreApplication>

using namespace ondral;
using namespace std::chrono_literals;
using HotkeyKit::Hotkey;
using HotkeyKit::KeyCode;
using HotkeyKit::ModifierSet;
using platform::MicrophoneAuthorization;
using platform::SystemSettingsPane;
using Step = OnboardingStep;

namespace {

class MicrophoneStepTest : public test::OnboardingFixture {
protected:
    // Each call builds a fresh model, moves it to the microphone step and only then builds the
    // step over it, replacing and destroying any step an earlier call made; loops that call it
    // once per case therefore start from a clean step.
    MicrophonePermissionsStepModel& makeStep()
    {
        makeModel();
        goTo(Step::MicrophonePermissions);
        // The step lives in a unique_ptr rather than as a member so a test can destroy it with
        // step.reset() while a recheck is still scheduled.
        step = std::make_unique<MicrophonePermissionsStepModel>(*model, systemSettings, scheduler, application);
        return *step;
    }

    std::unique_ptr<MicrophonePermissionsStepModel> step;
};

TEST_F(MicrophoneStepTest, TheStatusDecidesTheDisplayAndAGrantLetsTheFlowGoOn)
{
    // Only Authorized lets the flow proceed; Denied and Restricted both lead to the instructions,
    // and NotDetermined offers the request.
    const struct {
        MicrophoneAuthorization status;
        PermissionDisplay display;
        bool canProceed;
    } cases[] = {
        {MicrophoneAuthorization::Authorized, PermissionDisplay::Granted, true},
        {MicrophoneAuthorization::NotDetermined, PermissionDisplay::Request, false},
        {MicrophoneAuthorization::Denied, PermissionDisplay::Instructions, false},
        {MicrophoneAuthorization::Restricted, PermissionDisplay::Instructions, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.status));
        // Each case starts from Denied, asserted not to proceed, so a case that grants shows a
        // real change from false to true after the check.
        microphone.status = MicrophoneAuthorization::Denied;
        MicrophonePermissionsStepModel& shown = makeStep();
        ASSERT_FALSE(model->canProceed());
        microphone.status = c.status;
        shown.checkMicrophonePermission();
        EXPECT_EQ(shown.display(), c.display);
        EXPECT_EQ(model->canProceed(), c.canProceed);
        // checkMicrophonePermission only reads the status; the fake's request count staying at
        // zero shows no prompt was raised by checking.
        EXPECT_EQ(microphone.requests, 0) << "checking never asks";
    }
}

TEST_F(MicrophoneStepTest, ARefusedRequestShowsTheInstructionsAndOpensTheSoundSettings)
{
    microphone.status = MicrophoneAuthorization::NotDetermined;
    // With holdRequests set, a request stays open until the test calls answer(), so the display
    // can be inspected while the answer is pending.
    microphone.holdRequests = true;
    MicrophonePermissionsStepModel& shown = makeStep();
    shown.checkMicrophonePermission();
    // The spy is attached after the first check, so it counts only the changes caused by the
    // request and its answer.
    QSignalSpy changes(&shown, &PermissionStepModel::changed);

    shown.requestMicrophonePermission();
    EXPECT_EQ(shown.display(), PermissionDisplay::Request) << "nothing changes before the answer";
    microphone.answer(false);
    // processEvents delivers any queued handling of the answer before the expectations run.
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.display(), PermissionDisplay::Instructions);
    // A refused request opens the Microphone pane by itself, exactly once.
    EXPECT_EQ(systemSettings.opened, std::vector{SystemSettingsPane::Microphone});
    ASSERT_EQ(changes.count(), 1);
    // The changed signal carries a number, here equal to kInstructionsAppearSeconds.
    EXPECT_EQ(changes[0][0].toDouble(), MicrophonePermissionsStepModel::kInstructionsAppearSeconds);

    // The instructions' Open Settings opens the pane again, so the list of opened panes grows from
    // one to two.
    shown.openSettings();
    EXPECT_EQ(systemSettings.opened.size(), 2u) << "the instructions' Open Settings";
}

TEST_F(MicrophoneStepTest, AGrantedRequestShowsTheGrantAndLetsTheFlowGoOn)
{
    microphone.status = MicrophoneAuthorization::NotDetermined;
    microphone.holdRequests = true;
    MicrophonePermissionsStepModel& shown = makeStep();
    shown.checkMicrophonePermission();

    shown.requestMicrophonePermission();
    // The status is switched to Authorized as well as answering true, so the fake reports a grant
    // whichever of the two the step reads.
    microphone.status = MicrophoneAuthorization::Authorized;
    microphone.answer(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.display(), PermissionDisplay::Granted);
    EXPECT_TRUE(model->canProceed());
    // A grant opens no settings pane.
    EXPECT_TRUE(systemSettings.opened.empty());
}

TEST_F(MicrophoneStepTest, CheckAgainChecksOnceASecondLater)
{
    microphone.status = MicrophoneAuthorization::Denied;
    MicrophonePermissionsStepModel& shown = makeStep();
    shown.checkMicrophonePermission();
    ASSERT_EQ(shown.display(), PermissionDisplay::Instructions);

    // The first checkAgain schedules one recheck; the second is ignored, so the scheduler holds
    // exactly one pending task.
    shown.checkAgain();
    shown.checkAgain();  // ignored while one is pending
    EXPECT_TRUE(shown.isCheckingPermissions());
    EXPECT_EQ(scheduler.pendingCount(), 1u);
    // The status changes after the recheck was scheduled, showing the grant is read when the task
    // runs, not when checkAgain is called.
    microphone.status = MicrophoneAuthorization::Authorized;
    // 999ms is one millisecond short of the delay, so nothing has run yet; the extra 1ms reaches
    // exactly one second and runs the check.
    scheduler.advance(999ms);
    EXPECT_EQ(shown.display(), PermissionDisplay::Instructions) << "still checking";
    scheduler.advance(1ms);
    EXPECT_FALSE(shown.isCheckingPermissions());
    EXPECT_EQ(shown.display(), PermissionDisplay::Granted);
    EXPECT_FALSE(shown.showingInstructions());
    EXPECT_TRUE(model->canProceed());

    // Still denied: a second of checking, then the instructions again.
    microphone.status = MicrophoneAuthorization::Denied;
    // Checking with Denied brings the instructions back before the next recheck.
    shown.checkMicrophonePermission();
    shown.checkAgain();
    scheduler.advance(1s);
    // The checking flag clears when the recheck ends even though the permission is still missing.
    EXPECT_FALSE(shown.isCheckingPermissions());
    EXPECT_EQ(shown.display(), PermissionDisplay::Instructions);
}

TEST_F(MicrophoneStepTest, ComingBackToTheApplicationChecksAgainAndAGoneStepCancelsItsCheck)
{
    microphone.status = MicrophoneAuthorization::Denied;
    MicrophonePermissionsStepModel& shown = makeStep();
    shown.checkMicrophonePermission();
    microphone.status = MicrophoneAuthorization::Authorized;
    // Becoming active checks at once here: the display is Granted without processing events,
    // unlike the accessibility step below.
    application.becomeActive();
    EXPECT_EQ(shown.display(), PermissionDisplay::Granted);

    shown.checkAgain();
    // The step is destroyed with its recheck still scheduled; advancing past the delay must not
    // fail and leaves the scheduler with nothing pending.
    step.reset();
    EXPECT_NO_FATAL_FAILURE(scheduler.advance(1s));
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

// The microphone as the application reads it (every check asks the sound
// server's inputs anew) over a server the test starts and stops.
TEST_F(MicrophoneStepTest, WithoutASoundServerItSaysSoAndCheckAgainFindsTheMicrophoneOnceItRuns)
{
    platform::fake::FakeAudioDeviceProvider inputs;
    // The provider is set to report no answering sound server; PulseAudioMicrophoneAccess reads it
    // and PromptlessMicrophoneAccess wraps that reader.
    inputs.serverAnswers = false;
    platform::PulseAudioMicrophoneAccess system(inputs);
    PromptlessMicrophoneAccess access(system);
    // The flow is built by hand over this access instead of the fixture's, so next() and
    // updateCanProceed() take it to the microphone step, which the assertion confirms.
    OnboardingViewModel flow(settings, *manager, access);
    flow.next();
    flow.updateCanProceed();
    ASSERT_EQ(flow.currentStep(), Step::MicrophonePermissions);
    MicrophonePermissionsStepModel shown(flow, systemSettings, scheduler, application);
    // The helper remembers the provider's discovery count, schedules a recheck, advances by
    // exactly kRecheckDelay so it runs, and requires the count to have grown, proving each check
    // reaches the provider.
    const auto checkAgain = [&] {
        const int asked = inputs.discoveries;
        shown.checkAgain();
        scheduler.advance(PermissionStepModel::kRecheckDelay);
        EXPECT_GT(inputs.discoveries, asked) << "the server is asked at each check";
    };

    shown.checkMicrophonePermission();
    EXPECT_EQ(shown.display(), PermissionDisplay::Instructions);
    // soundServerAnswers tells a missing server apart from a missing microphone, while both show
    // the instructions.
    EXPECT_FALSE(shown.soundServerAnswers());
    EXPECT_FALSE(flow.canProceed());
    checkAgain();
    EXPECT_FALSE(shown.soundServerAnswers());
    // After a recheck that still finds nothing, stillMissingAfterCheck reports it.
    EXPECT_TRUE(shown.stillMissingAfterCheck());

    // The server runs, without a microphone yet: that is what is missing now.
    inputs.serverAnswers = true;
    // The spy starts once the server answers, so at least one changed signal shows the step told
    // the view the cause has moved from the server to the microphone.
    QSignalSpy changes(&shown, &PermissionStepModel::changed);
    checkAgain();
    EXPECT_TRUE(shown.soundServerAnswers());
    EXPECT_EQ(shown.display(), PermissionDisplay::Instructions);
    EXPECT_TRUE(shown.stillMissingAfterCheck());
    EXPECT_FALSE(flow.canProceed());
    EXPECT_GE(changes.count(), 1) << "the view words the new cause";

    // A microphone comes: found, and the flow goes on.
    inputs.script({{QStringLiteral("usbmic"), QStringLiteral("USB Microphone")}}, std::nullopt);
    checkAgain();
    EXPECT_EQ(shown.display(), PermissionDisplay::Granted);
    EXPECT_TRUE(shown.soundServerAnswers());
    EXPECT_TRUE(flow.canProceed());
}

class PermissionsStepTest : public test::OnboardingFixture {
protected:
    PermissionsStepModel& makeStep()
    {
        // The manager reads the accessibility flag the test set before the model and step are
        // built, so the step opens on that state.
        manager->checkAccessibilityPermissions();
        makeModel();
        goTo(Step::Permissions);
        step = std::make_unique<PermissionsStepModel>(*model, scheduler, application);
        // Lines logged while building are dropped, so tests compare only what later checks log.
        lines.clear();
        return *step;
    }

    std::unique_ptr<PermissionsStepModel> step;
};

TEST_F(PermissionsStepTest, AnX11DisplayWithXTestIsGrantedAtOnce)
{
    accessibility.trusted = true;
    // A trusted display shows Granted at construction, without any explicit check.
    EXPECT_EQ(makeStep().display(), PermissionDisplay::Granted);
    EXPECT_TRUE(model->canProceed());
}

TEST_F(PermissionsStepTest, WithoutItTheStepExplainsAndCheckAgainLooksAgainASecondLater)
{
    accessibility.trusted = false;
    PermissionsStepModel& shown = makeStep();
    EXPECT_EQ(shown.display(), PermissionDisplay::Instructions);
    EXPECT_EQ(shown.missing(), platform::Accessibility::Missing::XTest);
    // A missing XTEST still lets the flow proceed, since a dictation can be started from the tray
    // menu.
    EXPECT_TRUE(model->canProceed()) << "a dictation starts from the tray menu too";

    shown.checkAgain();
    EXPECT_TRUE(shown.isCheckingPermissions());
    // While the recheck is pending, stillMissingAfterCheck stays false; it turns true only when
    // the finished recheck still finds XTEST missing.
    EXPECT_FALSE(shown.stillMissingAfterCheck());
    scheduler.advance(1s);
    EXPECT_FALSE(shown.isCheckingPermissions());
    EXPECT_EQ(shown.display(), PermissionDisplay::Instructions);
    EXPECT_TRUE(shown.stillMissingAfterCheck());
    // The finished recheck logs exactly one line naming the display as unavailable and the reason.
    EXPECT_EQ(lines, QStringList{"🔑 X11 display for global shortcuts (key grabs, XTEST): ❌ UNAVAILABLE (this X11 "
                                 "display has no XTEST extension)"});

    accessibility.trusted = true;
    shown.checkAgain();
    scheduler.advance(1s);
    EXPECT_EQ(shown.display(), PermissionDisplay::Granted);
    EXPECT_FALSE(shown.stillMissingAfterCheck());
    EXPECT_TRUE(model->canProceed());
}

TEST_F(PermissionsStepTest, ActivationFindsANewGrantAndTheStepFollowsEveryChangeOfTheFlag)
{
    accessibility.trusted = false;
    PermissionsStepModel& shown = makeStep();
    accessibility.trusted = true;
    // Becoming active schedules the check as a later task, so the display is unchanged until
    // processEvents runs it.
    application.becomeActive();
    EXPECT_EQ(shown.display(), PermissionDisplay::Instructions) << "checked in a later task";
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.display(), PermissionDisplay::Granted);
    EXPECT_TRUE(model->canProceed());
    EXPECT_EQ(lines, QStringList{"🔑 X11 display for global shortcuts (key grabs, XTEST): ✅ AVAILABLE"});

    // Lost again, found by anyone: the step explains again.
    accessibility.trusted = false;
    // A check made through the manager alone turns the step back to the instructions, so the step
    // follows the manager's flag rather than only its own checks.
    manager->checkAccessibilityPermissions();
    EXPECT_EQ(shown.display(), PermissionDisplay::Instructions);
}

class ShortcutsStepTest : public test::OnboardingFixture {
protected:
    // The step is built with a logging callback that appends every line to the fixture's lines,
    // which later tests search.
    ShortcutsStepModel step{settings, *manager, notifications, [this](const QString& line) { lines << line; }};
};

TEST_F(ShortcutsStepTest, ShowsTheRegisteredRecordingShortcut)
{
    // No stored text shows the default test::kShiftCmdR, a stored combination is parsed, and
    // unparseable text shows no hotkey.
    const struct {
        const char* stored;
        std::optional<Hotkey> shown;
    } cases[] = {
        {"", test::kShiftCmdR},
        {"Option+Cmd+D", Hotkey(KeyCode::D, ModifierSet::commandOption)},
        {"not a shortcut", std::nullopt},
    };
    for (const auto& c : cases) {
        // The same step is reused, so hotkey() must read the stored setting anew on each call.
        settings.setRecordShortcut(QString::fromUtf8(c.stored));
        EXPECT_EQ(step.hotkey(), c.shown) << c.stored;
    }
}

TEST_F(ShortcutsStepTest, ARecordedShortcutIsStoredAndRegisteredInPlaceOfTheOld)
{
    // The shortcuts are registered first, so the test can watch the old recording shortcut being
    // replaced.
    manager->registerShortcuts();
    QSignalSpy changes(&step, &ShortcutsStepModel::changed);
    // Control and Option are combined from their raw values.
    const Hotkey recorded(KeyCode::D, ModifierSet(ModifierSet::control.rawValue() | ModifierSet::option.rawValue()));

    step.setHotkey(recorded);
    // The new combination is stored as its display string, and nothing is written under the
    // shortcut_recordingToggle key.
    EXPECT_EQ(settings.recordShortcut(), recorded.displayString());
    EXPECT_FALSE(defaults.storedObject(QStringLiteral("shortcut_recordingToggle")).isValid());
    EXPECT_EQ(changes.count(), 1);
    // Registration waits for a later task: the old shortcut is still registered until events are
    // processed.
    EXPECT_EQ(registered(ShortcutManager::toggleRecordingIdentifier), test::kShiftCmdR) << "registered in a later task";
    QCoreApplication::processEvents();
    EXPECT_EQ(registered(ShortcutManager::toggleRecordingIdentifier), recorded);
    EXPECT_TRUE(lines.contains("✅ Shortcuts refreshed after settings change"));

    // Pressing the new combination posts the start-recording action.
    press(recorded);
    EXPECT_EQ(posted, QStringList{"startRecordingShortcut"}) << "the new shortcut starts a recording";
}

TEST_F(ShortcutsStepTest, ACombinationThatCannotBeUsedIsNotStoredAndTheStepSaysWhy)
{
    // Option+Cmd+P is given to Cycle Presets and registered, so the recording shortcut cannot take
    // it.
    settings.setCyclePresetShortcut(QStringLiteral("Option+Cmd+P"));
    manager->registerShortcuts();
    const Hotkey taken(KeyCode::P, ModifierSet::commandOption);

    step.setHotkey(taken);
    // The refused combination is not stored; the recording setting keeps its earlier empty text.
    EXPECT_EQ(settings.recordShortcut(), QString());
    // The refusal wording comes from refusalText with the taken combination and the reason naming
    // its current user.
    EXPECT_EQ(step.refusal(), refusalText(taken, QStringLiteral("Already used for Cycle Presets")));

    step.setHotkey(test::kShiftCmdR);
    EXPECT_EQ(step.refusal(), QString()) << "a usable combination clears the reason";
}

TEST_F(ShortcutsStepTest, AStoredShortcutThatIsRefusedShowsTheFallbackAndWhy)
{
    // The hotkey service refuses Ctrl+Option+D as taken, so registering the stored shortcut falls
    // back to the default.
    service.refusals[{KeyCode::D, platform::HotKeyService::Control | platform::HotKeyService::Option}] =
        platform::HotKeyService::kCombinationTaken;
    settings.setRecordShortcut(QStringLiteral("Ctrl+Option+D"));
    QSignalSpy changes(&step, &ShortcutsStepModel::changed);
    manager->registerShortcuts();

    EXPECT_EQ(step.hotkey(), test::kShiftCmdR) << "the shortcut that works";
    // The problem names the refused combination in display form, where Option reads Alt and Cmd
    // reads Super, and names the fallback that works.
    EXPECT_EQ(step.problem(), QStringLiteral("Ctrl+Alt+D does not work: Another program already uses this combination. "
                                             "Shift+Super+R works instead."));
    EXPECT_GE(changes.count(), 1);

    // A newly stored one is shown as stored until it is registered.
    settings.setRecordShortcut(QStringLiteral("Ctrl+Option+T"));
    // A newly stored shortcut shows as stored and clears the problem without registering again.
    EXPECT_EQ(step.hotkey(), Hotkey(KeyCode::T, ModifierSet::control | ModifierSet::option));
    EXPECT_EQ(step.problem(), QString());
}

// Reads the raw stored selection under PresetManager's key, so tests can check the step wrote
// nothing or wrote the picked value.
QVariant storedSelection(const platform::UserDefaults& store)
{
    return store.storedObject(QString::fromLatin1(PresetManager::selectedPresetKey));
}

using PresetsStepTest = test::OnboardingFixture;

// What the step shows as chosen is what the application keeps: a fresh
// installation processes nothing, so None is chosen, and no card stands for
// a custom preset.
TEST_F(PresetsStepTest, OpensOnTheActivePresetAndChangesNothingUnpicked)
{
    const struct {
        const char* name;
        std::optional<TranscriptionPreset> chosen;  // before the step; none: a fresh installation
        bool custom;                                // a custom preset active over it
        std::optional<TranscriptionPreset> shown;
        const char* detailTitle;
    } cases[] = {
        {"fresh installation", std::nullopt, false, TranscriptionPreset::Raw, "None"},
        {"None", TranscriptionPreset::Raw, false, TranscriptionPreset::Raw, "None"},
        {"Correct Grammar", TranscriptionPreset::Grammar, false, TranscriptionPreset::Grammar, "Correct Grammar"},
        {"Professional Email", TranscriptionPreset::Email, false, TranscriptionPreset::Email, "Professional Email"},
        {"Meeting Notes", TranscriptionPreset::Meeting, false, TranscriptionPreset::Meeting, "Meeting Notes"},
        {"a custom preset", TranscriptionPreset::Email, true, std::nullopt, "Release notes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own store and manager, so no selection leaks from one case into the
        // next.
        platform::InMemoryUserDefaults store;
        PresetManager manager(store, notifications, clock);
        if (c.chosen)
            manager.selectPreset(*c.chosen);
        if (c.custom) {
            const CustomPreset custom = test::releaseNotesPreset();
            manager.addCustomPreset(custom);
            manager.selectCustomPreset(custom);
        }
        // The selection and its stored value are recorded before the step exists, to show later
        // that opening and closing the step changes neither.
        const TranscriptionPreset before = manager.selectedPreset();
        const QVariant stored = storedSelection(store);
        {
            // The step lives in its own scope, so its destruction also happens before the checks
            // that nothing changed.
            PresetsStepModel step(manager);
            EXPECT_EQ(step.selectedPreset(), c.shown);
            EXPECT_EQ(step.activeIntroduction().title, QString::fromUtf8(c.detailTitle));
        }
        EXPECT_EQ(manager.selectedPreset(), before) << "passed by without a pick";
        EXPECT_EQ(manager.selectedCustomPreset().has_value(), c.custom);
        EXPECT_EQ(storedSelection(store), stored);
    }
}

TEST_F(PresetsStepTest, APickedCardBecomesTheApplicationsPresetAndOneChosenElsewhereShows)
{
    CustomPreset custom = test::releaseNotesPreset();
    // Cloud processing is turned off for the custom preset, so the introduction's usesCloud
    // follows the preset's own flag.
    custom.isCloudProcessingRequired = false;
    presets.addCustomPreset(custom);
    presets.selectCustomPreset(custom);
    PresetsStepModel step(presets);
    // The spy counts every change of the shown selection, including ones made through the manager
    // directly.
    QSignalSpy shown(&step, &PresetsStepModel::selectedPresetChanged);

    // The custom preset: its name and cloud use, and no sample of its own.
    const PresetIntroduction active = step.activeIntroduction();
    EXPECT_EQ(active.symbol, QStringLiteral("star"));
    EXPECT_EQ(active.example, QString());
    EXPECT_FALSE(active.usesCloud);

    for (const TranscriptionPreset picked :
         {TranscriptionPreset::Grammar, TranscriptionPreset::Raw, TranscriptionPreset::Meeting}) {
        // Each pick goes through to the manager, drops the custom preset and stores the preset's
        // raw value under the selection key.
        step.select(picked);
        EXPECT_EQ(step.selectedPreset(), picked);
        EXPECT_EQ(step.activeIntroduction().example, introduction(picked).example);
        EXPECT_EQ(presets.selectedPreset(), picked);
        EXPECT_FALSE(presets.selectedCustomPreset()) << "the custom preset no longer applies";
        EXPECT_EQ(storedSelection(defaults), QVariant(rawValue(picked)));
    }
    // After picking Meeting last, choosing Meeting again emits no signal.
    shown.clear();
    step.select(TranscriptionPreset::Meeting);
    EXPECT_EQ(shown.count(), 0) << "choosing the chosen one changes nothing";

    // A preset chosen elsewhere meanwhile (the tray menu) shows here too.
    presets.selectPreset(TranscriptionPreset::Email);
    // A preset chosen through the manager shows at once, without any call on the step.
    EXPECT_EQ(step.selectedPreset(), TranscriptionPreset::Email);
    presets.selectCustomPreset(custom);
    // With a custom preset active no card is chosen, while the introduction shows the custom
    // preset's title.
    EXPECT_EQ(step.selectedPreset(), std::nullopt) << "no card for a custom preset";
    EXPECT_EQ(step.activeIntroduction().title, QStringLiteral("Release notes"));
    EXPECT_GE(shown.count(), 2);
}

// Each built-in preset maps to a title, a sample of the same dictated sentence as that preset
// would output, and whether it uses the cloud; only None is processed locally.
TEST(PresetIntroductionTest, EachPresetShowsTheSentenceAsItWouldComeOut)
{
    const struct {
        TranscriptionPreset preset;
        const char* title;
        const char* example;
        bool cloud;
    } cases[] = {
        {TranscriptionPreset::Raw, "None", "lets schedule a meeting for next tuesday to discuss the project updates", false},
        {TranscriptionPreset::Grammar, "Correct Grammar",
         "Let's schedule a meeting for next Tuesday to discuss the project updates.", true},
        {TranscriptionPreset::Email, "Professional Email",
         "Hi Team,\n\nLet's schedule a meeting for next Tuesday to discuss the project updates.\n\nBest regards", true},
        {TranscriptionPreset::Meeting, "Meeting Notes",
         "Action Items:\n• Schedule meeting for next Tuesday\n• Discuss project updates", true},
    };
    for (const auto& c : cases) {
        const PresetIntroduction shown = introduction(c.preset);
        EXPECT_EQ(shown.title, QString::fromUtf8(c.title));
        EXPECT_EQ(shown.example, QString::fromUtf8(c.example));
        EXPECT_EQ(shown.usesCloud, c.cloud);
    }
}

}  // namespace
