/*
 * Implements the two permission steps' models on a shared base. The base forwards each application
 * activation to the subclass's recheckOnActivation. For Check Again it schedules a single recheck
 * a second later, announcing through changed both the busy state before and the result after. The
 * microphone model keeps two flags, whether permission is held and whether instructions show, and
 * set() emits changed only when one of them flips. The shortcuts model keeps no state of its own:
 * it reads the shortcut manager each time. Both call the flow's updateCanProceed when a check may
 * change it.
 */
#include "onboarding/PermissionStepModels.h"

#include "onboarding/OnboardingViewModel.h"

#include "platform/MicrophoneAccess.h"
#include "platform/SharedApplication.h"
#include "platform/SystemSettings.h"
#include "shortcuts/ShortcutManager.h"

#include <QPointer>

#include <utility>

namespace ondral {

// ---- shared ----

PermissionStepModel::PermissionStepModel(OnboardingViewModel& flow, platform::Scheduler& scheduler,
                                         platform::SharedApplication& application, QObject* parent)
    : QObject(parent), flow_(flow), scheduler_(scheduler)
{
    // The lambda runs later, after construction is done, so the subclass's override is the one
    // reached.
    connect(&application, &platform::SharedApplication::didBecomeActive, this, [this] { recheckOnActivation(); });
}

PermissionStepModel::~PermissionStepModel()
{
    // Cancelling keeps a pending re-check from running once the step is gone.
    if (pendingCheck_)
        pendingCheck_->cancel();
}

void PermissionStepModel::checkAgain()
{
    // A second press while a re-check is pending does nothing.
    if (isCheckingPermissions_)
        return;
    isCheckingPermissions_ = true;
    stillMissingAfterCheck_ = false;
    // Emitted at once, so the step can show that it is checking before the second is up.
    emit changed(0);
    // The QPointer guards the case where the model is deleted before the task runs and the cancel
    // did not stop it.
    const QPointer<PermissionStepModel> self(this);
    pendingCheck_ = scheduler_.after(kRecheckDelay, [self] {
        if (!self)
            return;
        self->pendingCheck_.reset();
        self->recheck();
        self->isCheckingPermissions_ = false;
        // For example, a microphone still denied leaves the display at Instructions, so this
        // becomes true.
        self->stillMissingAfterCheck_ = self->display() != PermissionDisplay::Granted;
        emit self->changed(0);
    });
}

// ---- microphone ----

MicrophonePermissionsStepModel::MicrophonePermissionsStepModel(OnboardingViewModel& flow,
                                                               platform::SystemSettings& systemSettings,
                                                               platform::Scheduler& scheduler,
                                                               platform::SharedApplication& application, QObject* parent)
    : PermissionStepModel(flow, scheduler, application, parent), systemSettings_(systemSettings)
{
}

PermissionDisplay MicrophonePermissionsStepModel::display() const
{
    if (hasMicrophonePermission_)
        return PermissionDisplay::Granted;
    return showingInstructions_ ? PermissionDisplay::Instructions : PermissionDisplay::Request;
}

void MicrophonePermissionsStepModel::checkMicrophonePermission()
{
    using platform::MicrophoneAuthorization;
    const MicrophoneAuthorization status = flow_.microphone().authorizationStatus();
    // Asked only without a microphone: it says why none is found.
    const bool serverAnswers = status == MicrophoneAuthorization::Authorized || flow_.microphone().soundServerAnswers();
    // A change here alone is still announced, below, when no state change already was.
    const bool serverChanged = std::exchange(soundServerAnswers_, serverAnswers) != serverAnswers;
    bool announced = false;
    switch (status) {
    case MicrophoneAuthorization::NotDetermined:
        announced = set(false, false, 0);
        break;
    case MicrophoneAuthorization::Denied:
    case MicrophoneAuthorization::Restricted:
        announced = set(false, true, 0);
        break;
    case MicrophoneAuthorization::Authorized:
        // The instructions flag is kept as it was, so instructions on screen do not vanish at
        // once. recheck removes them with a fade.
        announced = set(true, showingInstructions_, 0);
        flow_.updateCanProceed();
        break;
    }
    if (serverChanged && !announced)
        emit changed(0);
}

void MicrophonePermissionsStepModel::requestMicrophonePermission()
{
    flow_.microphone().requestAccess().then(this, [this](bool granted) { handleRequestResult(granted); });
}

void MicrophonePermissionsStepModel::handleRequestResult(bool granted)
{
    if (granted) {
        set(true, showingInstructions_, 0);
        flow_.updateCanProceed();
        return;
    }
    set(false, true, kInstructionsAppearSeconds);
    openSettings();
}

void MicrophonePermissionsStepModel::openSettings()
{
    systemSettings_.open(platform::SystemSettingsPane::Microphone);
}

void MicrophonePermissionsStepModel::recheck()
{
    checkMicrophonePermission();
    // Traced: denied and then granted in the settings, the check sets (true, true), which shows
    // Granted at once. This step then drops the instructions over 0.5 s.
    if (hasMicrophonePermission_)
        set(true, false, kInstructionsFadeSeconds);
}

bool MicrophonePermissionsStepModel::set(bool hasPermission, bool showingInstructions, double animationSeconds)
{
    // Nothing changed: no signal, and false tells the caller that nothing was announced.
    if (hasMicrophonePermission_ == hasPermission && showingInstructions_ == showingInstructions)
        return false;
    hasMicrophonePermission_ = hasPermission;
    showingInstructions_ = showingInstructions;
    emit changed(animationSeconds);
    return true;
}

// ---- global shortcuts ----

PermissionsStepModel::PermissionsStepModel(OnboardingViewModel& flow, platform::Scheduler& scheduler,
                                           platform::SharedApplication& application, QObject* parent)
    : PermissionStepModel(flow, scheduler, application, parent)
{
    // Whoever checks again, the step and the flow's Continue follow.
    connect(&flow_.shortcutManager(), &ShortcutManager::hasAccessibilityPermissionsChanged, this, [this] {
        // Continue is re-enabled or kept in step, then the step redraws with the instructions'
        // fade.
        flow_.updateCanProceed();
        emit changed(kInstructionsFadeSeconds);
    });
}

PermissionDisplay PermissionsStepModel::display() const
{
    // Never Request: nothing in the application can grant this permission.
    return flow_.shortcutManager().hasAccessibilityPermissions() ? PermissionDisplay::Granted
                                                                 : PermissionDisplay::Instructions;
}

platform::Accessibility::Missing PermissionsStepModel::missing() const
{
    return flow_.shortcutManager().missingAccess();
}

void PermissionsStepModel::recheck()
{
    // A change of the manager's flag reaches the step through the connection made in the
    // constructor.
    flow_.shortcutManager().checkAccessibilityPermissions();
    flow_.updateCanProceed();
}

void PermissionsStepModel::recheckOnActivation()
{
    // In a later task, as the activation's other observers (the start-up's
    // own permission monitoring) may be checking in this one.
    QMetaObject::invokeMethod(
        this, [this] { flow_.shortcutManager().checkAccessibilityPermissions(); }, Qt::QueuedConnection);
}

}  // namespace ondral
