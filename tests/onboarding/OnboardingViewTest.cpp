// The flow's window and its step views offscreen, and the gallery of every step.
#include "OnboardingFixture.h"

#include "onboarding/CompletionStepView.h"
#include "onboarding/PermissionStepView.h"
#include "onboarding/PresetsStepView.h"
#include "onboarding/ShortcutsStepView.h"
#include "onboarding/WelcomeStepView.h"

#include "overlay/CustomButtonStyle.h"
#include "overlay/DesignSystem.h"

#include "HotkeyKit/HotkeyRecorder.h"

#include "support/Contrast.h"
#include "support/Gallery.h"
#include "support/QtPrinters.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace ondral;
using namespace std::chrono_literals;
using HotkeyKit::Hotkey;
using HotkeyKit::KeyCode;
using HotkeyKit::ModifierSet;
using platform::MicrophoneAuthorization;
using Step = OnboardingStep;

namespace {

// Whether `part` lies inside a scroll area (its scroll bars and viewport)
// below `top`.
bool insideScrollArea(const QWidget* part, const QWidget* top)
{
    // The walk starts at the part's parent and stops at `top`. A scroll area that is the part
    // itself still counts as a part, while everything inside one is skipped.
    for (const QWidget* above = part->parentWidget(); above && above != top; above = above->parentWidget()) {
        if (qobject_cast<const QAbstractScrollArea*>(above))
            return true;
    }
    return false;
}

// Where each part of `step` lies, in the step's coordinates, and how tall it
// is (a label may narrow to its text; nothing may move). A scroll area counts
// as one part.
std::vector<std::string> placesOf(const QWidget& step)
{
    std::vector<std::string> places;
    // findChildren walks the whole tree in a fixed order, so two calls on an unchanged step give
    // lists that can be compared entry by entry.
    for (const QWidget* part : step.findChildren<QWidget*>()) {
        if (insideScrollArea(part, &step))
            continue;
        // Positions are mapped to the step itself, so a move at any level between the part and the
        // step shows up. Width is left out: a part at 20,40 of height 18 reads "name at 20,40
        // height 18" however wide it becomes.
        const QPoint at = part->mapTo(&step, QPoint(0, 0));
        places.push_back(
            QStringLiteral("%1 at %2,%3 height %4").arg(part->objectName()).arg(at.x()).arg(at.y()).arg(part->height()).toStdString());
    }
    return places;
}

class OnboardingViewTest : public test::OnboardingFixture {
protected:
    // The flow's view as its window shows it, over a model made now.
    OnboardingView& show()
    {
        // Keeps a model a test has already made and walked with goTo, and makes one only when none
        // exists.
        if (!model)
            makeModel();
        // Replaces any earlier view, so calling show again builds a fresh view over the same
        // model. The Get Started test relies on this to see a finished flow start over.
        view = std::make_unique<OnboardingView>(*model, services());
        // The view is fixed at the window's size so that layouts and gallery pictures match what
        // OnboardingWindow shows.
        view->setFixedSize(OnboardingWindow::kSize);
        view->show();
        // One round of events lets the first show and layout run before the test reads visibility
        // and focus.
        QCoreApplication::processEvents();
        return *view;
    }

    template <typename T>
    T& stepView() const
    {
        // A failed cast means the model sits on another step. The throw turns that into a test
        // failure, and EXPECT_NO_THROW uses it as a check of the step shown.
        auto* shown = qobject_cast<T*>(view->stepView());
        if (!shown)
            throw std::runtime_error("another step is shown");
        return *shown;
    }

    // Goes through QTest, so a disabled button ignores the click as it would a user's.
    void clickContinue() { QTest::mouseClick(view->continueButton(), Qt::LeftButton); }
    static void settle()
    {
        // Layouts settle from the inside out, one posted request per level.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    void render(const QString& name)
    {
        // Settles first so the gallery picture shows the final layout rather than a first pass.
        settle();
        test::renderForGallery(*view, QStringLiteral("onboarding-") + name);
    }

    // Clicks each card of the presets step in turn: it is chosen, and
    // nothing on the step moves.
    static void expectChoosingEachCardMovesNothing(const PresetsStepView& step)
    {
        // The places are taken once after settling, so each click is compared with the resting
        // layout, not with the layout after the click before it.
        settle();
        const std::vector<std::string> first = placesOf(step);
        for (PresetButton* card : step.cards()) {
            SCOPED_TRACE(card->text().toStdString());
            QTest::mouseClick(card, Qt::LeftButton);
            settle();
            EXPECT_TRUE(card->isSelected());
            EXPECT_EQ(placesOf(step), first);
        }
    }

    std::unique_ptr<OnboardingView> view;
};

TEST_F(OnboardingViewTest, TheBarOffersBackAfterTheFirstStepAndNoBarOnTheLast)
{
    OnboardingView& flow = show();
    // Welcome has no Back button. Continue holds the focus so that Return moves on.
    EXPECT_FALSE(flow.backButton()->isVisible());
    EXPECT_TRUE(flow.continueButton()->isVisible());
    EXPECT_TRUE(flow.continueButton()->hasFocus()) << "Return goes on";
    EXPECT_NO_THROW(stepView<WelcomeStepView>());

    // The fixture authorises the microphone and trusts the keys, so each click moves one step and
    // Continue stays enabled on every middle step.
    for (const Step step : {Step::MicrophonePermissions, Step::Permissions, Step::Shortcuts, Step::Presets}) {
        clickContinue();
        EXPECT_EQ(model->currentStep(), step);
        EXPECT_TRUE(flow.backButton()->isVisible()) << name(step).toStdString();
        EXPECT_TRUE(flow.continueButton()->isEnabled()) << name(step).toStdString();
    }
    // Leaving Presets reaches Completion, where the whole bar hides and Get Started takes the
    // focus instead.
    clickContinue();
    EXPECT_FALSE(flow.buttonBar()->isVisible());
    EXPECT_TRUE(stepView<CompletionStepView>().getStartedButton()->hasFocus());
}

TEST_F(OnboardingViewTest, ContinueWaitsForTheMicrophoneAndBackReturnsToWelcome)
{
    // The microphone is denied before the view is made. The microphone step opens on the
    // instructions with Continue disabled and drawn at 0.6 opacity.
    microphone.status = MicrophoneAuthorization::Denied;
    OnboardingView& flow = show();
    clickContinue();
    auto& step = stepView<PermissionStepView>();
    EXPECT_EQ(step.shownDisplay(), PermissionDisplay::Instructions);
    EXPECT_FALSE(flow.continueButton()->isEnabled());
    EXPECT_DOUBLE_EQ(flow.continueOpacity(), 0.6);
    clickContinue();
    EXPECT_EQ(model->currentStep(), Step::MicrophonePermissions) << "a disabled Continue goes nowhere";

    microphone.status = MicrophoneAuthorization::Authorized;
    // Check Again shows its busy state at once. The status is read again only when the manual
    // scheduler advances, here by one second, and the granted display then hides the button.
    QTest::mouseClick(step.checkAgainButton(), Qt::LeftButton);
    EXPECT_EQ(step.checkAgainButton()->text(), QStringLiteral("Checking..."));
    EXPECT_FALSE(step.checkAgainButton()->isEnabled());
    scheduler.advance(1s);
    EXPECT_EQ(step.shownDisplay(), PermissionDisplay::Granted);
    EXPECT_FALSE(step.checkAgainButton()->isVisible());
    EXPECT_TRUE(flow.continueButton()->isEnabled());
    EXPECT_DOUBLE_EQ(flow.continueOpacity(), 1.0);
    // The buttons that checked are gone; Return goes on, not back.
    EXPECT_EQ(QApplication::focusWidget(), flow.continueButton());

    // The microphone is denied again, yet Back still works and Welcome's Continue is enabled,
    // because only the microphone step waits.
    microphone.status = MicrophoneAuthorization::Denied;
    QTest::mouseClick(flow.backButton(), Qt::LeftButton);
    EXPECT_EQ(model->currentStep(), Step::Welcome);
    EXPECT_TRUE(flow.continueButton()->isEnabled());
}

TEST_F(OnboardingViewTest, TheMicrophoneStepShowsOneDisplayWithItsButtons)
{
    // Each status picks one display. Authorized shows granted with no buttons, Denied shows the
    // instructions with Check Again and Open Settings together, and NotDetermined shows the
    // request with only its own button.
    const struct {
        MicrophoneAuthorization status;
        PermissionDisplay display;
        bool request;
        bool checkAgain;
        const char* picture;
    } cases[] = {
        {MicrophoneAuthorization::Authorized, PermissionDisplay::Granted, false, false, "microphone-granted"},
        {MicrophoneAuthorization::Denied, PermissionDisplay::Instructions, false, true, "microphone-instructions"},
        {MicrophoneAuthorization::NotDetermined, PermissionDisplay::Request, true, false, "microphone-request"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        microphone.status = c.status;
        // Each row makes its own model and view at the microphone step, so nothing from the row
        // before carries over.
        makeModel();
        goTo(Step::MicrophonePermissions);
        show();
        auto& step = stepView<PermissionStepView>();
        EXPECT_EQ(step.shownDisplay(), c.display);
        EXPECT_EQ(step.requestButton()->isVisible(), c.request);
        EXPECT_EQ(step.checkAgainButton()->isVisible(), c.checkAgain);
        EXPECT_EQ(step.openSettingsButton()->isVisible(), c.checkAgain);
        render(QString::fromLatin1(c.picture));
    }

    // The last row left the request display shown. Its button asks the microphone access exactly
    // once.
    QTest::mouseClick(stepView<PermissionStepView>().requestButton(), Qt::LeftButton);
    EXPECT_EQ(microphone.requests, 1);
}

TEST_F(OnboardingViewTest, TheInstructionsOpenTheSoundSettingsAndShowTheCheckInProgress)
{
    microphone.status = MicrophoneAuthorization::Denied;
    makeModel();
    goTo(Step::MicrophonePermissions);
    show();
    auto& step = stepView<PermissionStepView>();
    // Open Settings is recorded by the fake as the microphone pane. The picture is taken after
    // Check Again is clicked but before the scheduler runs, so it shows the check in progress.
    QTest::mouseClick(step.openSettingsButton(), Qt::LeftButton);
    EXPECT_EQ(systemSettings.opened, std::vector{platform::SystemSettingsPane::Microphone});
    QTest::mouseClick(step.checkAgainButton(), Qt::LeftButton);
    render(QStringLiteral("microphone-checking"));
}

// No sound server, then one without a microphone, then a microphone: each
// time the step names what is missing, and Check Again finds what came.
TEST_F(OnboardingViewTest, WithoutASoundServerTheMicrophoneStepSaysToStartItAndCheckAgainFindsTheMicrophone)
{
    microphone.status = MicrophoneAuthorization::Denied;
    // The server does not answer and the status is Denied, so the step explains the sound server
    // rather than the microphone.
    microphone.serverAnswers = false;
    makeModel();
    goTo(Step::MicrophonePermissions);
    OnboardingView& flow = show();
    auto& step = stepView<PermissionStepView>();
    // The labels are looked up by object name on every call, since the instructions change with
    // what a check finds. The note, for one, is gone once the server answers.
    const auto heading = [&step] { return step.findChild<QLabel*>("instructionsHeading")->text(); };
    const auto firstInstruction = [&step] { return step.findChildren<QLabel*>("instructionText").value(0)->text(); };
    // A check finishes only once the scheduler has passed one second.
    const auto checkAgain = [&] {
        QTest::mouseClick(step.checkAgainButton(), Qt::LeftButton);
        scheduler.advance(1s);
    };

    EXPECT_EQ(heading(), QStringLiteral("No sound server answers, so no microphone is found:"));
    EXPECT_EQ(firstInstruction(), QStringLiteral("Start the sound server, PipeWire or PulseAudio"));
    EXPECT_TRUE(step.findChild<QLabel*>("note")->text().contains("systemctl --user start pipewire-pulse"));
    // Open Settings is hidden here; only Check Again is offered.
    EXPECT_FALSE(step.openSettingsButton()->isVisible()) << "the sound settings cannot start it";
    EXPECT_TRUE(step.checkAgainButton()->isVisible());
    EXPECT_FALSE(flow.continueButton()->isEnabled());
    render(QStringLiteral("microphone-no-sound-server"));
    checkAgain();
    EXPECT_EQ(step.checkResultLabel()->text(), QStringLiteral("Checked again: still no sound server answers."));
    EXPECT_TRUE(step.checkResultLabel()->isVisible());
    render(QStringLiteral("microphone-no-sound-server-checked"));

    // The server now answers but the status stays Denied. The step switches to the sound settings
    // instructions, drops the note and brings Open Settings back. Continue stays disabled.
    microphone.serverAnswers = true;
    checkAgain();
    EXPECT_EQ(heading(), QStringLiteral("Follow these steps in the sound settings:"));
    EXPECT_EQ(firstInstruction(), QStringLiteral("Connect a microphone or turn one on"));
    EXPECT_EQ(step.findChild<QLabel*>("note"), nullptr);
    EXPECT_TRUE(step.openSettingsButton()->isVisible());
    EXPECT_EQ(step.checkResultLabel()->text(), QStringLiteral("Checked again: still no microphone to record from."));
    EXPECT_FALSE(flow.continueButton()->isEnabled());

    // Authorised at last, the next check shows the granted display and enables Continue.
    microphone.status = MicrophoneAuthorization::Authorized;
    checkAgain();
    EXPECT_EQ(step.shownDisplay(), PermissionDisplay::Granted);
    EXPECT_TRUE(flow.continueButton()->isEnabled());
}

TEST_F(OnboardingViewTest, TheGlobalShortcutsStepSaysWhatIsMissingAndLetsTheFlowGoOn)
{
    using Missing = platform::Accessibility::Missing;
    // Missing says what keeps global shortcuts from working. Nothing means trusted, and the step
    // then shows no instructions.
    const struct {
        Missing missing;
        const char* heading;
        const char* firstStep;
        const char* picture;
    } cases[] = {
        {Missing::Nothing, nullptr, nullptr, "permissions-granted"},
        {Missing::XTest, "This X11 display has no XTEST extension:",
         "Turn XTEST on in the X server's configuration", "permissions-no-xtest"},
        {Missing::X11Session, "Global shortcuts need X11; this session is Wayland:",
         "Log out of this session", "permissions-wayland"},
        {Missing::X11Display, "Global shortcuts need an X11 display; Ondral has none:", "Quit Ondral",
         "permissions-no-display"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        // Trust and its reason are set together so the fake reports the row's reason. The manager
        // takes them up before the model is made.
        accessibility.trusted = c.missing == Missing::Nothing;
        accessibility.untrustedFor = c.missing;
        manager->checkAccessibilityPermissions();
        makeModel();
        goTo(Step::Permissions);
        OnboardingView& flow = show();
        auto& step = stepView<PermissionStepView>();
        // Unlike the microphone step there is no request button. Continue is enabled and fully
        // opaque in every row.
        EXPECT_EQ(step.shownDisplay(), c.heading ? PermissionDisplay::Instructions : PermissionDisplay::Granted);
        EXPECT_EQ(step.requestButton(), nullptr) << "nothing here could grant it";
        EXPECT_EQ(step.checkAgainButton()->isVisible(), c.heading != nullptr);
        EXPECT_TRUE(flow.continueButton()->isEnabled()) << "a dictation starts from the tray menu too";
        EXPECT_DOUBLE_EQ(flow.continueOpacity(), 1.0);
        if (c.heading) {
            EXPECT_EQ(step.findChild<QLabel*>("instructionsHeading")->text(), QString::fromUtf8(c.heading));
            EXPECT_EQ(step.findChildren<QLabel*>("instructionText").value(0)->text(), QString::fromUtf8(c.firstStep));
            EXPECT_TRUE(step.findChild<QLabel*>("note")->text().contains("tray menu"));
        }
        render(QString::fromLatin1(c.picture));
        // Continue is clicked only on rows that show instructions, to prove a missing permission
        // does not block the flow.
        if (c.heading) {
            clickContinue();
            EXPECT_EQ(model->currentStep(), Step::Shortcuts);
        }
    }
}

TEST_F(OnboardingViewTest, CheckAgainSaysWhatItFound)
{
    // Only trust is switched off. The reason the fake then reports reads as the missing XTEST
    // extension in the result line.
    accessibility.trusted = false;
    manager->checkAccessibilityPermissions();
    makeModel();
    goTo(Step::Permissions);
    show();
    auto& step = stepView<PermissionStepView>();
    QLabel& result = *step.checkResultLabel();
    EXPECT_FALSE(result.isVisible()) << "nothing checked yet";
    QTest::mouseClick(step.checkAgainButton(), Qt::LeftButton);
    scheduler.advance(1s);
    EXPECT_TRUE(result.isVisible());
    EXPECT_EQ(result.text(), QStringLiteral("Checked again: this X11 display has no XTEST extension."));
    // Plain text, so the result is never read as markup.
    EXPECT_EQ(result.textFormat(), Qt::PlainText);
    render(QStringLiteral("permissions-checked-again"));
    // A new click hides the old result at once. A result comes back only when that check finishes.
    QTest::mouseClick(step.checkAgainButton(), Qt::LeftButton);
    EXPECT_FALSE(result.isVisible()) << "the next check's result replaces it";

    // Found at last: the granted display, without a result line.
    accessibility.trusted = true;
    // Trust is granted while the second check waits, so when the scheduler runs the check finds
    // the keys usable and shows no result line.
    scheduler.advance(1s);
    EXPECT_EQ(step.shownDisplay(), PermissionDisplay::Granted);
    EXPECT_FALSE(result.isVisible());
}

TEST_F(OnboardingViewTest, TheShortcutStepRecordsTheApplicationsShortcut)
{
    makeModel();
    goTo(Step::Shortcuts);
    show();
    auto& step = stepView<ShortcutsStepView>();
    HotkeyKit::HotkeyRecorder& recorder = *step.recorder();
    // The recorder opens on the fixture's toggle, test::kShiftCmdR. Its host must be wider than
    // 510 pixels, which is 300 times 1.7.
    EXPECT_EQ(recorder.model().hotkey(), test::kShiftCmdR);
    EXPECT_GT(step.recorderHost()->width(), 300 * 1.7) << "drawn large";
    render(QStringLiteral("shortcuts"));

    // Ctrl+Option+D is fed straight to the recorder's model. Recording stops on this combination
    // and the settings store its display string. The grab is checked only after a round of events.
    const Hotkey recorded(KeyCode::D, ModifierSet(ModifierSet::control.rawValue() | ModifierSet::option.rawValue()));
    recorder.model().start();
    recorder.model().handleKeyEvent({HotkeyKit::RecorderKeyEvent::Type::KeyDown, KeyCode::D,
                                     HotkeyKit::EventModifierFlags{HotkeyKit::EventModifierFlags::control |
                                                                   HotkeyKit::EventModifierFlags::option}});
    EXPECT_FALSE(recorder.model().isRecording());
    EXPECT_EQ(settings.recordShortcut(), recorded.displayString());
    QCoreApplication::processEvents();
    EXPECT_EQ(registered(ShortcutManager::toggleRecordingIdentifier), recorded);

    // Shown again, the step presents what was recorded.
    QTest::mouseClick(view->continueButton(), Qt::LeftButton);
    QTest::mouseClick(view->backButton(), Qt::LeftButton);
    EXPECT_EQ(stepView<ShortcutsStepView>().recorder()->model().hotkey(), recorded);

    // A combination another shortcut holds is refused, and the step says so.
    settings.setCyclePresetShortcut(QStringLiteral("Option+Cmd+P"));
    manager->registerShortcuts();
    // The step view is fetched again, since Back and Continue replaced the one read above.
    auto& again = stepView<ShortcutsStepView>();
    again.recorder()->model().start();
    again.recorder()->model().handleKeyEvent({HotkeyKit::RecorderKeyEvent::Type::KeyDown, KeyCode::P,
                                              HotkeyKit::EventModifierFlags{HotkeyKit::EventModifierFlags::command |
                                                                            HotkeyKit::EventModifierFlags::option}});
    EXPECT_EQ(settings.recordShortcut(), recorded.displayString());
    EXPECT_TRUE(again.hintLabel()->text().contains(QStringLiteral("cannot be used"))) << again.hintLabel()->text().toStdString();
    render(QStringLiteral("shortcuts-refused"));
}

TEST_F(OnboardingViewTest, ACombinationApplicationsUseIsAskedAboutAndNothingIsGrabbedBeforeTheChoice)
{
    makeModel();
    goTo(Step::Shortcuts);
    OnboardingView& flow = show();
    auto& step = stepView<ShortcutsStepView>();
    // Registering here grabs the toggle as kShiftCmdR, the value the alert must leave in place
    // while it asks.
    manager->registerShortcuts();
    const Hotkey ctrlS(KeyCode::S, ModifierSet::control);
    const auto recordCtrlS = [&] {
        step.recorder()->model().start();
        step.recorder()->model().handleKeyEvent(
            {HotkeyKit::RecorderKeyEvent::Type::KeyDown, KeyCode::S,
             HotkeyKit::EventModifierFlags{HotkeyKit::EventModifierFlags::control}});
        QCoreApplication::processEvents();
    };
    // Finds an alert button by its text, or returns null if no button matches. The result is
    // compared with the alert's default and escape buttons.
    const auto button = [&](const QString& text) -> QPushButton* {
        for (QAbstractButton* candidate : step.conflictAlert()->buttons()) {
            if (candidate->text() == text)
                return qobject_cast<QPushButton*>(candidate);
        }
        return nullptr;
    };

    recordCtrlS();
    ASSERT_NE(step.conflictAlert(), nullptr);
    // A QPointer is used because the alert may be deleted once dismissed. The check after Escape
    // accepts it either deleted or hidden.
    QPointer<QMessageBox> alert = step.conflictAlert();
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(alert->windowTitle(), QStringLiteral("Keyboard Shortcut Conflict"));
    EXPECT_EQ(alert->informativeText(), QStringLiteral("Ctrl+S is commonly used for saving in most applications."));
    EXPECT_EQ(alert->defaultButton(), button(QStringLiteral("Cancel")));
    EXPECT_EQ(alert->escapeButton(), static_cast<QAbstractButton*>(button(QStringLiteral("Cancel"))));
    EXPECT_EQ(settings.recordShortcut(), QString()) << "nothing stored while it asks";
    EXPECT_EQ(registered(ShortcutManager::toggleRecordingIdentifier), test::kShiftCmdR) << "nothing grabbed while it asks";
    test::renderForGallery(*alert, QStringLiteral("onboarding-shortcuts-conflict-alert"));

    // Escape cancels: nothing changes.
    QTest::keyClick(alert, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(alert.isNull() || !alert->isVisible());
    EXPECT_EQ(settings.recordShortcut(), QString());
    EXPECT_EQ(registered(ShortcutManager::toggleRecordingIdentifier), test::kShiftCmdR);

    // "Use Anyway": stored and grabbed, and the warning is not told again.
    recordCtrlS();
    button(QStringLiteral("Use Anyway"))->click();
    EXPECT_EQ(settings.recordShortcut(), ctrlS.displayString());
    // The grab is checked only after two rounds of events have run.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(registered(ShortcutManager::toggleRecordingIdentifier), ctrlS);
    // posted holds the notices sent through the fixture. None may contain "may conflict" once the
    // user has chosen Use Anyway.
    EXPECT_TRUE(posted.filter(QStringLiteral("may conflict")).isEmpty()) << posted.join('\n').toStdString();
    EXPECT_EQ(flow.window()->focusWidget(), flow.continueButton()) << "taken, the flow goes on with Return";
}

TEST_F(OnboardingViewTest, ReturnGoesOnOnceAShortcutWasRecorded)
{
    makeModel();
    goTo(Step::Shortcuts);
    show();
    auto& step = stepView<ShortcutsStepView>();
    // TabFocusReason reaches the recorder as the keyboard would, so Return on it starts recording
    // instead of moving on.
    step.recorderHost()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(step.recorder()->model().isRecording()) << "Return on the recorder records";
    // Real key events with Ctrl and Alt end the recording, and the setting stores the same
    // combination as Control with Option on D.
    QTest::keyClick(step.recorder(), Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_FALSE(step.recorder()->model().isRecording());
    EXPECT_EQ(settings.recordShortcut(), Hotkey(KeyCode::D, ModifierSet::control | ModifierSet::option).displayString());

    // With a shortcut recorded, Return goes to the flow. The step change is awaited for up to two
    // seconds instead of being read at once.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(step.recorder()->model().isRecording());
    EXPECT_TRUE(QTest::qWaitFor([&] { return model->currentStep() == Step::Presets; }, 2000))
        << "Return went on instead of recording again";
}

TEST_F(OnboardingViewTest, TheShortcutStepShowsTheToggleThatWorksAndTakesTheKeyboard)
{
    // The recorded Ctrl+Option+D is refused as taken, so the toggle that works is the fallback.
    // The keycaps name it as this keyboard does, as Shift, Super and R, and the hint names both
    // combinations.
    service.refusals[{KeyCode::D, platform::HotKeyService::Control | platform::HotKeyService::Option}] =
        platform::HotKeyService::kCombinationTaken;
    settings.setRecordShortcut(QStringLiteral("Ctrl+Option+D"));
    manager->registerShortcuts();
    makeModel();
    goTo(Step::Shortcuts);
    show();
    auto& step = stepView<ShortcutsStepView>();
    QStringList caps;
    for (HotkeyKit::KeyboardKeyView* cap : step.recorder()->keysDisplay()->keyViews())
        caps << cap->label();
    EXPECT_EQ(caps, (QStringList{"Shift", "Super", "R"})) << "the fallback that works, as the keyboard names it";
    EXPECT_EQ(step.hintLabel()->text(), QStringLiteral("Ctrl+Alt+D does not work: Another program already uses this "
                                                       "combination. Shift+Super+R works instead."));

    // Reached from the keyboard, the recorder shows it has the focus.
    EXPECT_FALSE(step.recorder()->showsFocusRing());
    step.recorderHost()->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(step.recorder()->showsFocusRing());
    render(QStringLiteral("shortcuts-fallback"));
}

TEST_F(OnboardingViewTest, AKeyRefusedWhileRecordingIsSaidWholeUnderTheRecorderAndMovesNothing)
{
    makeModel();
    goTo(Step::Shortcuts);
    show();
    auto& step = stepView<ShortcutsStepView>();
    settle();
    // The resting layout, taken before any recording, is the reference for every comparison below.
    const std::vector<std::string> resting = placesOf(step);

    QTest::mouseClick(step.recorder(), Qt::LeftButton);
    ASSERT_TRUE(step.recorder()->model().isRecording());
    // A key without modifiers keeps the recorder listening and puts a red hint under it.
    QTest::keyClick(step.recorder(), Qt::Key_A);
    settle();
    ASSERT_TRUE(step.recorder()->model().isRecording()) << "a key alone is not taken";
    QLabel& hint = *step.hintLabel();
    EXPECT_EQ(hint.text(), QStringLiteral("A alone is not a shortcut: hold Ctrl, Alt, Shift or Super with it"));
    EXPECT_EQ(hint.palette().color(QPalette::WindowText), DesignSystem::SystemColors::red());
    render(QStringLiteral("shortcuts-key-alone"));

    // The sentence wraps under the recorder, every line of it inside the view,
    // and the recorder keeps its size and its border inside the view.
    EXPECT_TRUE(hint.wordWrap());
    // The label is at least as tall as its wrapped text needs at its width, so no line is cut off.
    EXPECT_GE(hint.height(), hint.heightForWidth(hint.width()));
    const QRect viewArea = view->rect();
    // Both the hint and the recorder's host must lie wholly inside the view's rectangle.
    EXPECT_TRUE(viewArea.contains(QRect(hint.mapTo(view.get(), QPoint(0, 0)), hint.size())));
    EXPECT_TRUE(viewArea.contains(QRect(step.recorderHost()->mapTo(view.get(), QPoint(0, 0)), step.recorderHost()->size())));
    EXPECT_EQ(placesOf(step), resting);

    // Escape ends the recording and restores the resting hint, and nothing moves then either.
    QTest::keyClick(step.recorder(), Qt::Key_Escape);
    EXPECT_EQ(hint.text(), QStringLiteral("Click above to change"));
    EXPECT_EQ(placesOf(step), resting);
}

TEST_F(OnboardingViewTest, ThePresetsStepOpensOnTheActivePresetAndAPickedCardBecomesIt)
{
    makeModel();
    goTo(Step::Presets);
    show();
    auto& step = stepView<PresetsStepView>();
    // A card of the step shown now.
    const auto card = [this](TranscriptionPreset preset) {
        const std::vector<PresetButton*>& cards = stepView<PresetsStepView>().cards();
        return *std::find_if(cards.begin(), cards.end(), [preset](const PresetButton* c) { return c->preset() == preset; });
    };
    // A fresh installation processes nothing, and the step shows just that.
    EXPECT_TRUE(card(TranscriptionPreset::Raw)->isSelected());
    EXPECT_FALSE(card(TranscriptionPreset::Grammar)->isSelected());
    EXPECT_EQ(step.detailTitle()->text(), QStringLiteral("None"));
    EXPECT_EQ(step.detailDescription()->text(), QStringLiteral("No processing"));
    EXPECT_FALSE(step.cloudBadge()->isVisible());
    render(QStringLiteral("presets"));

    // Picking Grammar selects it, clears Raw, shows the Cloud badge and makes Grammar the presets
    // manager's selection.
    QTest::mouseClick(card(TranscriptionPreset::Grammar), Qt::LeftButton);
    EXPECT_TRUE(card(TranscriptionPreset::Grammar)->isSelected());
    EXPECT_FALSE(card(TranscriptionPreset::Raw)->isSelected());
    EXPECT_TRUE(step.cloudBadge()->isVisible());
    EXPECT_EQ(presets.selectedPreset(), TranscriptionPreset::Grammar);
    QTest::mouseClick(card(TranscriptionPreset::Email), Qt::LeftButton);
    // The Email example holds two blank lines, one between each pair of its paragraphs.
    EXPECT_EQ(step.example()->text().count(QStringLiteral("\n\n")), 2);
    EXPECT_EQ(presets.selectedPreset(), TranscriptionPreset::Email);
    render(QStringLiteral("presets-email"));

    // The pointer lightens the card under it and nothing else.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(card(TranscriptionPreset::Meeting), &enter);
    EXPECT_TRUE(card(TranscriptionPreset::Meeting)->isHovered());
    EXPECT_FALSE(card(TranscriptionPreset::Meeting)->isSelected());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(card(TranscriptionPreset::Meeting), &leave);
    EXPECT_FALSE(card(TranscriptionPreset::Meeting)->isHovered());

    // Shown again, the step opens on the preset picked.
    QTest::mouseClick(view->backButton(), Qt::LeftButton);
    clickContinue();
    EXPECT_TRUE(card(TranscriptionPreset::Email)->isSelected());
}

TEST_F(OnboardingViewTest, ChoosingAPresetCardMovesNothingOnTheStep)
{
    // Hidden from the start (None), the Cloud badge would lay out its insides
    // only when first shown, out of sight: so the walk starts where it shows.
    presets.selectPreset(TranscriptionPreset::Grammar);
    makeModel();
    goTo(Step::Presets);
    show();
    auto& step = stepView<PresetsStepView>();
    expectChoosingEachCardMovesNothing(step);
}

// A custom preset active: no card is chosen, the detail names it, and
// choosing a card from there moves nothing.
TEST_F(OnboardingViewTest, WithACustomPresetActiveNoCardIsChosenAndChoosingOneMovesNothing)
{
    // The custom preset is added and selected before the model is made, so the step opens with it
    // active.
    const CustomPreset custom = test::releaseNotesPreset();
    presets.addCustomPreset(custom);
    presets.selectCustomPreset(custom);
    makeModel();
    goTo(Step::Presets);
    show();
    auto& step = stepView<PresetsStepView>();
    for (const PresetButton* card : step.cards())
        EXPECT_FALSE(card->isSelected()) << card->text().toStdString();
    EXPECT_EQ(step.detailTitle()->text(), QStringLiteral("Release notes"));
    EXPECT_EQ(step.detailDescription()->text(),
              QStringLiteral("Your custom preset is active; choose a card to replace it."));
    // The custom preset has no sample, so the example block hides. It needs the cloud, so the
    // badge shows.
    EXPECT_FALSE(step.exampleBlock()->isVisible()) << "no sample of its own";
    EXPECT_TRUE(step.cloudBadge()->isVisible());
    render(QStringLiteral("presets-custom"));

    expectChoosingEachCardMovesNothing(step);
    // Once a card is chosen, its example block shows again.
    EXPECT_TRUE(step.exampleBlock()->isVisible());
}

// Each text of each step, the "Cloud" badge and the hints among them, meets
// the contrast asked of text on what the flow paints under it.
TEST_F(OnboardingViewTest, EveryTextOfEveryStepIsReadable)
{
    // One model is walked forward across all six steps. show builds a fresh view on each step, and
    // the grabbed image is checked against the texts of the view and of the step.
    makeModel();
    for (const Step step : {Step::Welcome, Step::MicrophonePermissions, Step::Permissions, Step::Shortcuts,
                            Step::Presets, Step::Completion}) {
        SCOPED_TRACE(rawValue(step));
        goTo(step);
        show();
        settle();
        test::expectReadableTexts(view->grab().toImage(), *view, *view->stepView());
    }
}

TEST_F(OnboardingViewTest, GetStartedFinishesTheFlowAndAFinishedFlowShownAgainStartsOver)
{
    makeModel();
    goTo(Step::Completion);
    OnboardingView& flow = show();
    render(QStringLiteral("completion"));
    QSignalSpy dismissed(&flow, &OnboardingView::dismissRequested);
    // Get Started completes the flow, stores the flag and asks once for the view to be dismissed.
    QTest::mouseClick(stepView<CompletionStepView>().getStartedButton(), Qt::LeftButton);
    EXPECT_EQ(dismissed.count(), 1);
    EXPECT_TRUE(model->isCompleted());
    EXPECT_TRUE(settings.onboardingCompleted());

    // Opened again (the Development page): the first step, the flag as it was.
    show();
    EXPECT_EQ(model->currentStep(), Step::Welcome);
    EXPECT_FALSE(model->isCompleted());
    EXPECT_TRUE(settings.onboardingCompleted());
    render(QStringLiteral("welcome"));
}

TEST_F(OnboardingViewTest, TheLastStepNamesTheToggleThatWorksAndWhereOndralStays)
{
    const struct {
        const char* stored;
        int refused;  // how many of the recorded keys and the fallback another program holds
        bool tray;
        const char* toggle;
        const char* home;
        const char* picture;
    } cases[] = {
        {"", 0, true, "Press Shift+Super+R in any application to start a dictation, and again to stop it.",
         "Ondral waits in the system tray: its microphone icon's menu holds presets, microphones and settings.", nullptr},
        {"Ctrl+Option+D", 0, false,
         "Press Ctrl+Alt+D in any application to start a dictation, and again to stop it.",
         "This desktop has no system tray, so Ondral runs without an icon: start Ondral again to open its settings.",
         "completion-no-tray"},
        // Another program holds the recorded keys: the fallback is what works.
        {"Ctrl+Option+D", 1, true, "Press Shift+Super+R in any application to start a dictation, and again to stop it.",
         "Ondral waits in the system tray: its microphone icon's menu holds presets, microphones and settings.", nullptr},
        {"Ctrl+Option+D", 2, true,
         "No shortcut starts a dictation yet: choose one on the Shortcuts page of Ondral's settings.",
         "Ondral waits in the system tray: its microphone icon's menu holds presets, microphones and settings.", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // Refusals are cleared for each row. A count of 1 takes Ctrl+Option+D; a count of 2 also
        // takes the fallback Shift+Command+R, shown as Shift+Super+R, which leaves no toggle at
        // all.
        service.refusals.clear();
        if (c.refused >= 1)
            service.refusals[{KeyCode::D, platform::HotKeyService::Control | platform::HotKeyService::Option}] =
                platform::HotKeyService::kCombinationTaken;
        if (c.refused >= 2)
            service.refusals[{KeyCode::R, platform::HotKeyService::Shift | platform::HotKeyService::Command}] =
                platform::HotKeyService::kCombinationTaken;
        // An empty stored shortcut leaves the toggle on the fallback.
        settings.setRecordShortcut(QString::fromUtf8(c.stored));
        manager->registerShortcuts();
        // hasTray is read through the lambda in services(), so the change reaches the view made
        // next.
        hasTray = c.tray;
        makeModel();
        goTo(Step::Completion);
        show();
        auto& step = stepView<CompletionStepView>();
        EXPECT_EQ(step.toggleLabel()->text(), QString::fromUtf8(c.toggle));
        EXPECT_EQ(step.homeLabel()->text(), QString::fromUtf8(c.home));
        EXPECT_EQ(step.toggleLabel()->parentWidget(), step.homeLabel()->parentWidget());
        EXPECT_EQ(step.toggleLabel()->parentWidget()->objectName(), QStringLiteral("texts")) << "they fade in with the title";
        EXPECT_EQ(step.toggleLabel()->textFormat(), Qt::PlainText);
        // Rows without a picture name add nothing to the gallery.
        if (c.picture)
            render(QString::fromLatin1(c.picture));
    }
}

TEST_F(OnboardingViewTest, WithoutGlobalShortcutsTheShortcutStepMarksTheKeysAndTheLastStepPointsToTheTray)
{
    // With trust off, the fallback toggle cannot be grabbed. Both the shortcut step and the last
    // step then say why.
    accessibility.trusted = false;
    manager->checkAccessibilityPermissions();
    makeModel();
    goTo(Step::Shortcuts);
    show();
    EXPECT_EQ(stepView<ShortcutsStepView>().hintLabel()->text(),
              QStringLiteral("Shift+Super+R does not work: this X11 display has no XTEST extension."));
    render(QStringLiteral("shortcuts-no-xtest"));

    // goTo moves the same model on while the view stays, and stepView follows the model to the
    // Completion step.
    goTo(Step::Completion);
    EXPECT_EQ(stepView<CompletionStepView>().toggleLabel()->text(),
              QStringLiteral("Global shortcuts are off, as this X11 display has no XTEST extension: start a dictation "
                             "from Ondral's tray menu."));
    render(QStringLiteral("completion-no-shortcuts"));
}

TEST_F(OnboardingViewTest, TheEntrancesPlayWhenAStepIsShown)
{
    // Animations are turned on for this test only; SetUp turns them off again before the next
    // test.
    SettingsKitUI::setAnimationsEnabled(true);
    show();
    auto& welcome = stepView<WelcomeStepView>();
    // Just after show, the title is still clear and the icon below full size. Within three seconds
    // the benefits fade in and the icon reaches full scale.
    EXPECT_LT(welcome.titleOpacity(), 0.01) << "the texts come in after the mark";
    EXPECT_LT(welcome.iconScale(), 1.0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return welcome.benefitsOpacity() >= 1.0 && welcome.iconScale() > 0.999; }, 3000));
    EXPECT_DOUBLE_EQ(welcome.titleOpacity(), 1.0);
}

TEST_F(OnboardingViewTest, TheWindowOpensOnceAndClosesWhenTheFlowIsFinished)
{
    makeModel();
    OnboardingWindow window(*model, services());
    // present opens the window, and a second present only raises the same window.
    window.present();
    QPointer<QWidget> first = window.window();
    ASSERT_TRUE(first);
    EXPECT_EQ(window.view()->size(), OnboardingWindow::kSize);
    window.present();
    EXPECT_EQ(window.window(), first) << "raised, not opened twice";

    goTo(Step::Completion);
    // next on Completion finishes the flow. The window then closes and is deleted, which the
    // QPointer sees as null.
    model->next();
    EXPECT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }, 2000)) << "closed and gone";
    EXPECT_EQ(window.window(), nullptr);
}

TEST_F(OnboardingViewTest, TheWindowIsARoundedCardWithShadowsWhereACompositorRuns)
{
    for (const bool compositor : {true, false}) {
        SCOPED_TRACE(compositor ? "composited" : "no compositor");
        // Set before the window is made, so each pass builds its window for that desktop.
        desktop.compositor = compositor;
        makeModel();
        OnboardingWindow window(*model, services());
        window.present();
        QWidget& frame = *window.window();
        OnboardingView& flow = *window.view();
        EXPECT_EQ(flow.size(), OnboardingWindow::kSize);
        // With a compositor, the view is drawn as a card in a frameless window. Without one, the
        // frame keeps its title bar and has the view's size.
        EXPECT_EQ(flow.isCard(), compositor);
        EXPECT_EQ(frame.windowFlags().testFlag(Qt::FramelessWindowHint), compositor) << "no title bar over a card";
        const QImage picture = test::renderForGallery(
            frame, compositor ? QStringLiteral("onboarding-window") : QStringLiteral("onboarding-window-plain"));
        // Reads the picture's alpha at a point given in the view's coordinates, mapped into the
        // frame, because the shadows make the frame larger than the card.
        const auto alphaAt = [&](QPoint inView) { return qAlpha(picture.pixel(flow.mapTo(&frame, inView))); };
        const int middle = flow.width() / 2;
        EXPECT_EQ(alphaAt({middle, flow.height() / 2}), 255);
        if (compositor) {
            // Outside the rounded corners the picture is nearly clear, with alpha below 64, while
            // the middle is opaque. The shadow is stronger below the card than above it.
            EXPECT_LT(alphaAt({1, 1}), 64) << "clear outside the top-left corner";
            EXPECT_LT(alphaAt({flow.width() - 2, flow.height() - 2}), 64) << "clear outside the bottom-right corner";
            EXPECT_GT(alphaAt({middle, flow.height() + 10}), 24) << "the shadow below the card";
            EXPECT_LT(alphaAt({middle, -20}), alphaAt({middle, flow.height() + 20})) << "the shadow falls down";
            // The lightness at the top edge and four pixels in, and again at the bar's bottom
            // edge, shows a light border running all around the card.
            const QColor edge = picture.pixelColor(flow.mapTo(&frame, QPoint(middle, 0)));
            const QColor inside = picture.pixelColor(flow.mapTo(&frame, QPoint(middle, 4)));
            EXPECT_GT(edge.lightness(), inside.lightness()) << "a light border along the edge";
            const QColor barEdge = picture.pixelColor(flow.mapTo(&frame, QPoint(middle, flow.height() - 1)));
            const QColor barInside = picture.pixelColor(flow.mapTo(&frame, QPoint(middle, flow.height() - 4)));
            EXPECT_GT(barEdge.lightness(), barInside.lightness()) << "the border runs along the bar too";
        } else {
            EXPECT_EQ(frame.size(), OnboardingWindow::kSize);
            EXPECT_EQ(alphaAt({0, 0}), 255) << "a plain square window";
        }

        // Escape closes it, as it closes other windows.
        QPointer<QWidget> closing = &frame;
        // Escape sent to Continue closes the frame and deletes it within two seconds, with a
        // compositor or without one.
        QTest::keyClick(flow.continueButton(), Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([&] { return closing.isNull(); }, 2000));
    }
}

}  // namespace
