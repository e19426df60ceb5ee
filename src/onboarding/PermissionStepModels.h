#pragma once

#include "platform/Accessibility.h"
#include "platform/Scheduler.h"

#include <QObject>

#include <chrono>

namespace ondral {

class OnboardingViewModel;

namespace platform {
class SharedApplication;
class SystemSettings;
}  // namespace platform

// What a permission step shows: the permission held, how to get it, or the
// request for it.
enum class PermissionDisplay { Granted, Instructions, Request };

// The part the two permission steps share: "Check Again", which reads the
// permission again a second later (one re-check pending at a time, dropped
// with the step), and a re-check whenever the application becomes active
// (the user coming back from the settings). Main thread only.
class PermissionStepModel : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kRecheckDelay{1000};
    // How long the instructions take to make way for the granted display.
    static constexpr double kInstructionsFadeSeconds = 0.5;

    ~PermissionStepModel() override;

    virtual PermissionDisplay display() const = 0;
    bool isCheckingPermissions() const { return isCheckingPermissions_; }
    // Whether the last "Check Again" found the permission still missing, so
    // the step can say it looked; false again when the next one starts.
    bool stillMissingAfterCheck() const { return stillMissingAfterCheck_; }

    // "Check Again": nothing while a re-check is pending.
    void checkAgain();

signals:
    // Something shown changed; `animationSeconds` is how long the change is
    // animated (0: at once).
    void changed(double animationSeconds);

protected:
    PermissionStepModel(OnboardingViewModel& flow, platform::Scheduler& scheduler,
                        platform::SharedApplication& application, QObject* parent);

    // The re-check that "Check Again" runs when its second is up.
    virtual void recheck() = 0;
    virtual void recheckOnActivation() = 0;

    OnboardingViewModel& flow_;

private:
    platform::Scheduler& scheduler_;
    platform::ScheduledTaskHandle pendingCheck_;
    bool isCheckingPermissions_ = false;
    bool stillMissingAfterCheck_ = false;
};

// The microphone step: granted when capture is authorised; the instructions
// when it is denied or restricted (or a request was refused); the request
// while nobody has been asked. The status is read when the step is shown and
// whenever the application becomes active; while it is not authorised, so is
// whether the sound server answers, without which no microphone is found.
class MicrophonePermissionsStepModel final : public PermissionStepModel {
    Q_OBJECT
public:
    // How long the instructions take to replace the request after a refusal.
    static constexpr double kInstructionsAppearSeconds = 0.3;

    MicrophonePermissionsStepModel(OnboardingViewModel& flow, platform::SystemSettings& systemSettings,
                                   platform::Scheduler& scheduler, platform::SharedApplication& application,
                                   QObject* parent = nullptr);

    PermissionDisplay display() const override;
    bool hasMicrophonePermission() const { return hasMicrophonePermission_; }
    bool showingInstructions() const { return showingInstructions_; }
    // False when the last check found no sound server to ask for a microphone.
    bool soundServerAnswers() const { return soundServerAnswers_; }

    // Reads the status (no prompt) into the display; authorised lets the flow go on.
    void checkMicrophonePermission();
    // "Allow Microphone": asks for access; the answer comes back later.
    void requestMicrophonePermission();
    void handleRequestResult(bool granted);
    // Opens the desktop's sound settings, where a microphone is set up; nothing
    // when none is installed.
    void openSettings();

protected:
    void recheck() override;
    void recheckOnActivation() override { checkMicrophonePermission(); }

private:
    // Whether anything changed (and was announced).
    bool set(bool hasPermission, bool showingInstructions, double animationSeconds);

    platform::SystemSettings& systemSettings_;
    bool hasMicrophonePermission_ = false;
    bool showingInstructions_ = false;
    bool soundServerAnswers_ = true;
};

// The global shortcuts step: granted while the shortcut manager's last check
// found the permission (an X11 display with XTEST); otherwise what is
// missing (the XTEST extension, an X11 session, a display) and what helps.
// Nothing in the application can grant it, so there is no request to make:
// the step explains, and re-checks on "Check Again" and whenever the
// application becomes active. It follows the manager's flag, whoever changes
// it. The flow goes on either way: a dictation starts from the tray menu too.
class PermissionsStepModel final : public PermissionStepModel {
    Q_OBJECT
public:
    PermissionsStepModel(OnboardingViewModel& flow, platform::Scheduler& scheduler,
                         platform::SharedApplication& application, QObject* parent = nullptr);

    PermissionDisplay display() const override;
    // What the manager's last check found missing.
    platform::Accessibility::Missing missing() const;

protected:
    void recheck() override;
    void recheckOnActivation() override;
};

}  // namespace ondral
