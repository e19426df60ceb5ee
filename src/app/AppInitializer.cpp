/*
 * Runs the application's start-up once. initialize() reads both permissions a single time, sets up
 * the shortcuts, and then takes either the regular path or the first-run path, which depends on
 * whether onboarding is completed. It then starts the update check and the permission watchers.
 * Delayed steps go through after(), which drops the work if this object is gone. Turns of the
 * event loop go through later(). The flags started_, monitoring_ and registrationPending_ make
 * start-up, monitoring and each pending registration happen at most once at a time.
 */
#include "app/AppInitializer.h"

#include "app/AppModel.h"
#include "app/UpdateService.h"
#include "core/AppNotifications.h"
#include "core/AppSettings.h"
#include "core/Logging.h"
#include "overlay/PermissionAlertModel.h"
#include "platform/Accessibility.h"
#include "platform/MicrophoneAccess.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/SharedApplication.h"
#include "platform/SleepWakeMonitor.h"
#include "shortcuts/ShortcutManager.h"

#include <QPointer>

namespace ondral {

namespace {

void log(LogLevel level, const QString& message)
{
    AppLogger::log(level, LogCategory::App, message);
}

QString describe(const std::exception& error)
{
    // A ShortcutError gives its own debug description; any other exception gives its what() text,
    // read as UTF-8.
    if (const auto* shortcut = dynamic_cast<const ShortcutError*>(&error))
        return shortcut->debugDescription();
    return QString::fromUtf8(error.what());
}

}  // namespace

AppInitializer::AppInitializer(AppModel& model, Services services, QObject* parent)
    : QObject(parent), model_(model), services_(services)
{
}

void AppInitializer::initialize()
{
    // std::exchange returns the old value, so every call after the first sees true and returns.
    if (std::exchange(started_, true))
        return;
    // This snapshot is passed by value to the permission alert, so the alert shows the permissions
    // as they were at start-up, even if they change during the delay.
    const PermissionStatus status{
        services_.microphone.authorizationStatus() == platform::MicrophoneAuthorization::Authorized,
        services_.accessibility.isProcessTrusted()};
    initializeShortcuts();
    if (model_.settings().onboardingCompleted())
        setupShortcuts(status);
    else
        startFirstRun();
    if (model_.settings().automaticUpdateCheck() && model_.updateManager())
        model_.updateManager()->checkAutomatically();
    setupPermissionMonitoring();
    finishStartup();
}

void AppInitializer::initializeShortcuts()
{
    ShortcutManager& shortcuts = model_.shortcutManager();
    try {
        shortcuts.setupShortcuts();
        // A shortcut refused on its own is told by the manager itself.
        log(LogLevel::Info, shortcuts.shortcutsRegistered()        ? QStringLiteral("Shortcuts initialized successfully")
                            : shortcuts.hasAccessibilityPermissions() ? QStringLiteral("Shortcuts initialized; some were refused")
                                                                    : QStringLiteral("Shortcuts deferred - waiting for accessibility permissions"));
    } catch (const std::exception& error) {
        log(LogLevel::Error, QStringLiteral("Failed to initialize shortcuts: ") + describe(error));
        // A conflict or the missing permission is the user's to resolve and
        // is shown elsewhere; a refused registration or anything else is told.
        const auto* shortcut = dynamic_cast<const ShortcutError*>(&error);
        // Only a RegistrationFailed or a non-shortcut exception shows a toast. For example, a
        // conflict kind is logged and nothing more.
        if (!shortcut || shortcut->kind() == ShortcutError::Kind::RegistrationFailed)
            post(notifications::showErrorToast, {{QStringLiteral("message"), kShortcutsMayNotWork}});
    }
    // This line runs whether setup succeeded or threw, because the catch block does not rethrow.
    model_.setInitialized(true);
}

void AppInitializer::setupShortcuts(PermissionStatus status)
{
    if (!status.hasMicrophone || !status.hasAccessibility)
        after(kPermissionAlertDelay, [this, status] { postPermissionAlert(status); });
    ShortcutManager& shortcuts = model_.shortcutManager();
    // Without Accessibility, registration waits for checkPermissionChanges() to see the grant.
    if (shortcuts.shortcutsRegistered() || !status.hasAccessibility)
        return;
    try {
        shortcuts.registerShortcuts();
    } catch (const std::exception& error) {
        // Told already by the set-up above, which failed the same way.
        log(LogLevel::Debug, QStringLiteral("Shortcut registration at start-up failed: ") + describe(error));
    }
}

void AppInitializer::startFirstRun()
{
    model_.setFirstLaunch(true);
    services_.application.activate();
    after(kOnboardingDelay, [this] { post(notifications::openOnboardingWindow); });
}

void AppInitializer::setupPermissionMonitoring()
{
    if (std::exchange(monitoring_, true))
        return;
    connect(&services_.application, &platform::SharedApplication::didBecomeActive, this,
            [this] { later([this] { checkPermissionChanges(); }); });
    connect(&services_.sleepWake, &platform::SleepWakeMonitor::didWake, this,
            [this] { after(kWakeDelay, [this] { checkPermissionChanges(); }); });
    services_.notifications.observe(QString::fromLatin1(notifications::requestPermissionCheck), this,
                                    [this](const platform::Notification&) { later([this] { checkPermissionChanges(); }); });
    log(LogLevel::Debug, QStringLiteral("Permission monitoring setup (event-driven)"));
}

void AppInitializer::checkPermissionChanges()
{
    ShortcutManager& shortcuts = model_.shortcutManager();
    const bool wasGranted = shortcuts.hasAccessibilityPermissions();
    // Stored at once, so a check that follows before the registration sees it.
    const bool granted = shortcuts.checkAccessibilityPermissions();
    // Only a change from not granted to granted schedules a registration. The exchange stops a
    // second registration from being scheduled while one is still waiting for its delay.
    if (!granted || wasGranted || std::exchange(registrationPending_, true))
        return;
    after(kRegistrationDelay, [this] {
        // The flag is cleared before the attempt, so a registration that throws does not leave it
        // stuck at true.
        registrationPending_ = false;
        try {
            model_.shortcutManager().registerShortcuts();
            log(LogLevel::Info, QStringLiteral("Shortcuts automatically enabled after permission granted"));
            post(notifications::showErrorToast, {{QStringLiteral("message"), kShortcutsNowActive}});
        } catch (const std::exception& error) {
            log(LogLevel::Error, QStringLiteral("Failed to setup shortcuts after permission grant: ") + describe(error));
        }
    });
}

void AppInitializer::finishStartup()
{
    const AppSettings& settings = model_.settings();
    // During a first run, neither the transcription window nor the menu-bar notice is requested.
    if (!settings.onboardingCompleted())
        return;
    if (settings.compactWindowAlwaysVisible()) {
        after(kTranscriptionWindowDelay, [this] { post(notifications::openTranscriptionWindow); });
        // When the compact window is always visible, menuBarVisibilityChanged is not posted.
        return;
    }
    if (settings.showInMenuBar())
        post(notifications::menuBarVisibilityChanged);
}

void AppInitializer::postPermissionAlert(PermissionStatus status)
{
    if (status.hasMicrophone && status.hasAccessibility)
        return;
    // The missing permissions choose the type. Neither permission gives Both, only the microphone
    // missing gives Microphone, and only Accessibility missing gives Accessibility.
    const PermissionType type = !status.hasMicrophone && !status.hasAccessibility ? PermissionType::Both
                                : !status.hasMicrophone                         ? PermissionType::Microphone
                                                                                : PermissionType::Accessibility;
    post(notifications::showPermissionAlert, {{QStringLiteral("type"), rawValue(type)}});
}

void AppInitializer::post(const char* name, const QVariantMap& userInfo)
{
    services_.notifications.post(QString::fromLatin1(name), userInfo);
}

void AppInitializer::later(std::function<void()> work)
{
    // Because this object is the context, Qt discards the queued work if the object is destroyed
    // first.
    QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

void AppInitializer::after(std::chrono::milliseconds delay, std::function<void()> work)
{
    // The scheduler's callback may fire after this object is deleted. The QPointer becomes null in
    // that case, and the work is skipped.
    QPointer<AppInitializer> self(this);
    services_.scheduler.after(delay, [self, work = std::move(work)] {
        if (self)
            work();
    });
}

}  // namespace ondral
