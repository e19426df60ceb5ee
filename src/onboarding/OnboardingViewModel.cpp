/*
 * Keeps the flow's position, whether it may go on, and whether it is finished, moving between
 * steps by their raw values and finishing when no step follows the current one. Each setter swaps
 * its field with std::exchange and emits only on a real change. canProceed is recomputed only when
 * updateCanProceed is called, so callers call it after every step change.
 */
#include "onboarding/OnboardingViewModel.h"

#include "core/AppSettings.h"
#include "core/Logging.h"
#include "platform/MicrophoneAccess.h"
#include "shortcuts/ShortcutManager.h"

namespace ondral {

OnboardingViewModel::OnboardingViewModel(AppSettings& settings, ShortcutManager& shortcutManager,
                                         platform::MicrophoneAccess& microphone, QObject* parent)
    : QObject(parent), settings_(settings), shortcutManager_(shortcutManager), microphone_(microphone)
{
    // The stored flag is read once here; later changes to the settings are not followed.
    isCompleted_ = settings_.onboardingCompleted();
    updateCanProceed();
}

void OnboardingViewModel::next()
{
    // On the last step, raw value + 1 names no step, so the result is empty and the flow finishes.
    if (const std::optional<OnboardingStep> following = onboardingStepFromRawValue(rawValue(currentStep_) + 1))
        setCurrentStep(*following);
    else
        finish();
}

void OnboardingViewModel::previous()
{
    // On the first step, raw value - 1 names no step, so nothing changes.
    if (const std::optional<OnboardingStep> preceding = onboardingStepFromRawValue(rawValue(currentStep_) - 1))
        setCurrentStep(*preceding);
}

void OnboardingViewModel::markCompleted()
{
    setCompleted(true);
}

void OnboardingViewModel::finish()
{
    markCompleted();
    settings_.setOnboardingCompleted(true);
    AppLogger::log(LogLevel::Info, LogCategory::App, QStringLiteral("Onboarding completed"));
    // The shortcut step may have changed the recording shortcut, and the
    // permission may have come since start-up: what the flow promised works now.
    shortcutManager_.recheckPermissions();
}

void OnboardingViewModel::reset()
{
    // Only the in-memory flag is cleared; the stored completion stays true.
    setCompleted(false);
    setCurrentStep(OnboardingStep::Welcome);
    updateCanProceed();
}

void OnboardingViewModel::updateCanProceed()
{
    bool canProceed = true;
    // Without global shortcuts a dictation still starts from the tray menu:
    // their step explains, and never holds the flow.
    if (currentStep_ == OnboardingStep::MicrophonePermissions)
        canProceed = microphone_.authorizationStatus() == platform::MicrophoneAuthorization::Authorized;
    // The flag starts true, so a model made on the microphone step while access is denied emits
    // false at once.
    if (std::exchange(canProceed_, canProceed) != canProceed)
        emit canProceedChanged(canProceed);
}

void OnboardingViewModel::setCurrentStep(OnboardingStep step)
{
    if (std::exchange(currentStep_, step) == step)
        return;
    AppLogger::log(LogLevel::Info, LogCategory::App, QStringLiteral("Onboarding step: ") + name(step));
    emit currentStepChanged(step);
}

void OnboardingViewModel::setCompleted(bool completed)
{
    if (std::exchange(isCompleted_, completed) != completed)
        emit isCompletedChanged(completed);
}

}  // namespace ondral
