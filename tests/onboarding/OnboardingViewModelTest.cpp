// The flow's steps and its view model: order, the ends, completion and what
// is stored, whether the user may go on from each step, and starting over.
#include "OnboardingFixture.h"

#include "onboarding/PromptlessMicrophoneAccess.h"

#include "support/FutureResults.h"

using namespace ondral;
using platform::MicrophoneAuthorization;
using Step = OnboardingStep;

namespace {

// Adds nothing to the fixture. Each test sets up settings, microphone and trust first, then builds
// its model with makeModel, because the model reads what exists when it is made.
class OnboardingViewModelTest : public test::OnboardingFixture {};

// The steps come from allOnboardingSteps with raw values 0, 1, 2 and so on, and each raw value
// maps back to its own step. The count must end at six, and -1, 6 and 100 all give no step.
TEST(OnboardingStepTest, RawValuesNameTheSixStepsInOrderAndNothingElse)
{
    int expected = 0;
    for (const Step step : allOnboardingSteps()) {
        EXPECT_EQ(rawValue(step), expected);
        EXPECT_EQ(onboardingStepFromRawValue(expected), step);
        ++expected;
    }
    EXPECT_EQ(expected, 6);
    for (const int outside : {-1, 6, 100})
        EXPECT_EQ(onboardingStepFromRawValue(outside), std::nullopt) << outside;
}

TEST_F(OnboardingViewModelTest, StartsAtWelcomeWithTheStoredCompletion)
{
    // Both stored flags are tried on fresh models. The model takes its completion from the
    // settings when it is made. Welcome can be left even while the microphone is denied.
    for (const bool stored : {false, true}) {
        settings.setOnboardingCompleted(stored);
        microphone.status = MicrophoneAuthorization::Denied;  // not read on the first step
        const OnboardingViewModel& made = makeModel();
        EXPECT_EQ(made.currentStep(), Step::Welcome);
        EXPECT_EQ(made.isCompleted(), stored);
        EXPECT_TRUE(made.canProceed());
    }
}

TEST_F(OnboardingViewModelTest, WalksTheStepsInOrderAndStopsAtBothEnds)
{
    OnboardingViewModel& flow = makeModel();
    // The spy counts every currentStepChanged, so a previous refused at Welcome shows up as a
    // missing signal.
    QSignalSpy steps(&flow, &OnboardingViewModel::currentStepChanged);
    flow.previous();
    EXPECT_EQ(flow.currentStep(), Step::Welcome);
    EXPECT_EQ(steps.count(), 0) << "nothing before the first step";

    QList<Step> visited;
    // Five nexts from Welcome reach Completion. Reaching the last step neither completes the flow
    // nor stores anything.
    for (int i = 0; i < 5; ++i) {
        flow.next();
        visited << flow.currentStep();
    }
    EXPECT_EQ(visited, (QList<Step>{Step::MicrophonePermissions, Step::Permissions, Step::Shortcuts, Step::Presets,
                                    Step::Completion}));
    EXPECT_FALSE(flow.isCompleted());
    EXPECT_FALSE(settings.onboardingCompleted());

    // After five nexts and one previous the spy holds six changes, which proves the refused
    // previous at Welcome emitted nothing.
    flow.previous();
    EXPECT_EQ(flow.currentStep(), Step::Presets);
    EXPECT_EQ(steps.count(), 6);
}

TEST_F(OnboardingViewModelTest, NextOnTheLastStepFinishesStoresAndRegistersTheShortcuts)
{
    OnboardingViewModel& flow = makeModel();
    // Walking to Completion leaves the shortcuts unregistered. Only finishing the flow registers
    // them.
    goTo(Step::Completion);
    ASSERT_FALSE(manager->shortcutsRegistered());
    QSignalSpy completed(&flow, &OnboardingViewModel::isCompletedChanged);

    // The first next on Completion completes the flow and stays on that step. It writes
    // onboardingCompleted as true to the defaults and registers the toggle as test::kShiftCmdR.
    flow.next();
    EXPECT_TRUE(flow.isCompleted());
    EXPECT_EQ(flow.currentStep(), Step::Completion) << "the step stays";
    EXPECT_TRUE(settings.onboardingCompleted());
    EXPECT_EQ(defaults.storedObject(QStringLiteral("onboardingCompleted")), QVariant(true));
    EXPECT_TRUE(manager->shortcutsRegistered()) << "dictation works once the flow is done";
    EXPECT_EQ(registered(ShortcutManager::toggleRecordingIdentifier), test::kShiftCmdR);

    // A second next emits isCompletedChanged no more, so the spy stays at one and the stored flag
    // stays true.
    flow.next();
    EXPECT_EQ(completed.count(), 1) << "finishing twice changes nothing more";
    EXPECT_TRUE(settings.onboardingCompleted());
}

TEST_F(OnboardingViewModelTest, MarkCompletedAloneStoresNothing)
{
    OnboardingViewModel& flow = makeModel();
    // markCompleted sets only the in-memory flag. The settings are written by next on the last
    // step, as the test above shows.
    flow.markCompleted();
    EXPECT_TRUE(flow.isCompleted());
    EXPECT_FALSE(settings.onboardingCompleted());
}

TEST_F(OnboardingViewModelTest, CanProceedWaitsForTheMicrophoneOnly)
{
    // Each row walks a fresh model to its step and only then switches to its microphone status and
    // trust. Only the microphone step waits for Authorized. Trust never decides, as the
    // Permissions row with trusted false shows.
    const struct {
        Step step;
        MicrophoneAuthorization microphone;
        bool trusted;
        bool canProceed;
    } cases[] = {
        {Step::MicrophonePermissions, MicrophoneAuthorization::Authorized, false, true},
        {Step::MicrophonePermissions, MicrophoneAuthorization::NotDetermined, true, false},
        {Step::MicrophonePermissions, MicrophoneAuthorization::Denied, true, false},
        {Step::MicrophonePermissions, MicrophoneAuthorization::Restricted, true, false},
        {Step::Permissions, MicrophoneAuthorization::Denied, true, true},
        {Step::Permissions, MicrophoneAuthorization::Authorized, false, true},  // the tray menu dictates too
        {Step::Shortcuts, MicrophoneAuthorization::Denied, false, true},
        {Step::Completion, MicrophoneAuthorization::Denied, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(name(c.step).toStdString() + " trusted " + std::to_string(c.trusted) + " microphone " +
                     std::to_string(static_cast<int>(c.microphone)));
        // Authorised and trusted while walking, so every step on the way can be left before the
        // row's own values are set.
        microphone.status = MicrophoneAuthorization::Authorized;
        accessibility.trusted = true;
        // The manager takes up the fake's trust only when asked to check again, so this call
        // follows each change of accessibility.trusted.
        manager->checkAccessibilityPermissions();
        makeModel();
        goTo(c.step);
        microphone.status = c.microphone;
        accessibility.trusted = c.trusted;
        manager->checkAccessibilityPermissions();
        // canProceed is recomputed on updateCanProceed, so the new status is pushed through before
        // it is read.
        model->updateCanProceed();
        EXPECT_EQ(model->canProceed(), c.canProceed);
    }
}

TEST_F(OnboardingViewModelTest, ResetStartsOverInMemoryAndKeepsTheStoredCompletion)
{
    // The stored flag is true and the model is left blocked on the microphone step. Reset must
    // clear the step, the completion and the blocked Continue, while the settings keep true.
    settings.setOnboardingCompleted(true);
    OnboardingViewModel& flow = makeModel();
    goTo(Step::MicrophonePermissions);
    microphone.status = MicrophoneAuthorization::Denied;
    flow.updateCanProceed();
    ASSERT_FALSE(flow.canProceed());

    flow.reset();
    EXPECT_FALSE(flow.isCompleted());
    EXPECT_EQ(flow.currentStep(), Step::Welcome);
    EXPECT_TRUE(flow.canProceed());
    EXPECT_TRUE(settings.onboardingCompleted()) << "closing or quitting a flow shown again must not bring it back";
}

TEST(PromptlessMicrophoneAccessTest, NoInputReadsAsDeniedAndARequestAnswersTheStatus)
{
    const struct {
        MicrophoneAuthorization system;
        MicrophoneAuthorization read;
        bool granted;
    } cases[] = {
        {MicrophoneAuthorization::Authorized, MicrophoneAuthorization::Authorized, true},
        {MicrophoneAuthorization::NotDetermined, MicrophoneAuthorization::Denied, false},
        {MicrophoneAuthorization::Denied, MicrophoneAuthorization::Denied, false},
        {MicrophoneAuthorization::Restricted, MicrophoneAuthorization::Restricted, false},
    };
    // The wrapper never asks the system, even though the system would grant any request.
    // NotDetermined reads as Denied, other statuses pass through, and requestAccess resolves to
    // true only for Authorized.
    for (const auto& c : cases) {
        platform::fake::FakeMicrophoneAccess system;
        system.status = c.system;
        system.grantRequests = true;  // a system that grants every request, whatever it has
        PromptlessMicrophoneAccess access(system);
        EXPECT_EQ(access.authorizationStatus(), c.read);
        EXPECT_EQ(test::resultOf(access.requestAccess()), c.granted);
        EXPECT_EQ(system.requests, 0) << "nobody is asked";
    }
}

}  // namespace
