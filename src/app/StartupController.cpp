/*
 * Subscribes to two notifications and runs the start-up sequence on a queued call, so
 * initialization waits until the event loop turns. runStartup initializes first and then reads the
 * settings. After a completed onboarding it applies the activation policy only when the menu bar
 * is shown. On a first run it presents onboarding kOnboardingDelay later and then activates the
 * application.
 */
#include "app/StartupController.h"

#include "app/AppInitializer.h"
#include "app/AppModel.h"
#include "app/ShellController.h"
#include "app/ShellWindows.h"
#include "core/AppNotifications.h"
#include "core/AppSettings.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/SharedApplication.h"

#include <QPointer>

namespace ondral {

StartupController::StartupController(AppModel& model, AppInitializer& initializer, ShellController& shell,
                                     Services services, OnboardingPresenter* onboarding, QObject* parent)
    : QObject(parent), model_(model), initializer_(initializer), shell_(shell), services_(services),
      onboarding_(onboarding)
{
}

void StartupController::start()
{
    services_.notifications.observe(QString::fromLatin1(notifications::menuBarVisibilityChanged), this,
                                    [this](const platform::Notification&) { shell_.updateActivationPolicy(); });
    services_.notifications.observe(QString::fromLatin1(notifications::openOnboardingWindow), this,
                                    [this](const platform::Notification&) { presentOnboarding(); });
    // Queued, so start returns before initialize runs, and the observers are in place beforehand.
    QMetaObject::invokeMethod(this, &StartupController::runStartup, Qt::QueuedConnection);
}

void StartupController::runStartup()
{
    initializer_.initialize();
    const AppSettings& settings = model_.settings();
    if (settings.onboardingCompleted()) {
        // When the menu bar is hidden, nothing is applied here.
        if (settings.showInMenuBar())
            shell_.updateActivationPolicy();
        return;
    }
    // The delayed task checks this pointer, so nothing happens if the controller is destroyed
    // within the delay.
    QPointer<StartupController> self(this);
    services_.scheduler.after(kOnboardingDelay, [self] {
        if (!self)
            return;
        self->presentOnboarding();
        // Runs after the window is presented, bringing the application to the front along with it.
        self->services_.application.activate();
    });
}

void StartupController::presentOnboarding()
{
    // With a null presenter, both the first run and the notification show nothing.
    if (onboarding_)
        onboarding_->present();
}

}  // namespace ondral
