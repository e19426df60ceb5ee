#pragma once

#include "onboarding/OnboardingStep.h"

#include <QObject>

namespace ondral {

class AppSettings;
class ShortcutManager;

namespace platform {
class MicrophoneAccess;
}

// The state of the first-run flow: the step on screen, whether the user may
// go on from it, and whether the flow is finished. Its one lasting fact is
// the settings' onboardingCompleted flag: copied in once when the model is
// made, stored true when the flow is finished. Showing the flow again starts
// it over in memory only; the stored flag is cleared by nobody here, so a
// flow closed or quit half-way never comes back unasked.
//
// The application makes one model at start-up and keeps it; every view of
// the flow is handed it. It owns no view, timer or task. Main thread only;
// each signal fires only when its value changes.
class OnboardingViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(ondral::OnboardingStep currentStep READ currentStep NOTIFY currentStepChanged)
    Q_PROPERTY(bool isCompleted READ isCompleted NOTIFY isCompletedChanged)
    Q_PROPERTY(bool canProceed READ canProceed NOTIFY canProceedChanged)
public:
    // `microphone` is read afresh on every check of the microphone step.
    OnboardingViewModel(AppSettings& settings, ShortcutManager& shortcutManager, platform::MicrophoneAccess& microphone,
                        QObject* parent = nullptr);

    OnboardingStep currentStep() const { return currentStep_; }
    bool isCompleted() const { return isCompleted_; }
    bool canProceed() const { return canProceed_; }

    AppSettings& settings() const { return settings_; }
    ShortcutManager& shortcutManager() const { return shortcutManager_; }
    platform::MicrophoneAccess& microphone() const { return microphone_; }

    // The following step; on the last one, finish().
    void next();
    // The preceding step; nothing on the first.
    void previous();
    // The flow is finished, in memory only.
    void markCompleted();
    // Finishes the flow: completed in memory, the completion stored, and the
    // global shortcuts registered when they are not yet (the permission is
    // checked again first; a failure is the shortcut manager's to report).
    void finish();
    // Back to the first step of an unfinished flow, in memory; the stored flag stays.
    void reset();
    // Whether the user may go on from the current step: on the microphone
    // step when the microphone is authorised (read now), on every other step
    // always (the global shortcuts step included: without them a dictation
    // starts from the tray menu).
    void updateCanProceed();

signals:
    void currentStepChanged(ondral::OnboardingStep step);
    void isCompletedChanged(bool completed);
    void canProceedChanged(bool canProceed);

private:
    void setCurrentStep(OnboardingStep step);
    void setCompleted(bool completed);

    AppSettings& settings_;
    ShortcutManager& shortcutManager_;
    platform::MicrophoneAccess& microphone_;
    OnboardingStep currentStep_ = OnboardingStep::Welcome;
    bool isCompleted_ = false;
    bool canProceed_ = true;
};

}  // namespace ondral
