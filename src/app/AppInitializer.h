#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <chrono>
#include <functional>

namespace ondral::platform {
class Accessibility;
class MicrophoneAccess;
class NotificationCenter;
class Scheduler;
class SharedApplication;
class SleepWakeMonitor;
}  // namespace ondral::platform

namespace ondral {

class AppModel;

// The application's start-up, run once with the application's model: reads
// the microphone and Accessibility permissions without asking, sets up the
// global shortcuts, then either prepares the regular start (a permission
// request, the shortcut registration) or the first run (the onboarding
// request), starts the automatic update check, watches for a newly granted
// Accessibility permission, and finally asks for the floating window or the
// activation policy. Main thread only.
class AppInitializer : public QObject {
    Q_OBJECT
public:
    struct Services {
        const platform::MicrophoneAccess& microphone;
        const platform::Accessibility& accessibility;
        platform::NotificationCenter& notifications;
        platform::Scheduler& scheduler;
        platform::SharedApplication& application;
        platform::SleepWakeMonitor& sleepWake;
    };

    struct PermissionStatus {
        bool hasMicrophone = false;
        bool hasAccessibility = false;
    };

    static constexpr std::chrono::milliseconds kOnboardingDelay{300};
    static constexpr std::chrono::milliseconds kPermissionAlertDelay{1000};
    static constexpr std::chrono::milliseconds kTranscriptionWindowDelay{800};
    static constexpr std::chrono::milliseconds kRegistrationDelay{100};
    static constexpr std::chrono::milliseconds kWakeDelay{500};

    static inline const QString kShortcutsMayNotWork =
        QStringLiteral("Some keyboard shortcuts may not work. Check Settings > Shortcuts.");
    static inline const QString kShortcutsNowActive = QStringLiteral("Keyboard shortcuts are now active!");

    AppInitializer(AppModel& model, Services services, QObject* parent = nullptr);

    // The whole sequence; a second call does nothing.
    void initialize();
    bool hasStarted() const { return started_; }

    // Re-reads the Accessibility trust; when it is newly granted, registers
    // the shortcuts a moment later (one registration at a time).
    void checkPermissionChanges();

private:
    void initializeShortcuts();
    void setupShortcuts(PermissionStatus status);
    void startFirstRun();
    void setupPermissionMonitoring();
    void finishStartup();
    void postPermissionAlert(PermissionStatus status);
    void post(const char* name, const QVariantMap& userInfo = {});
    // Runs `work` on a later turn of the event loop, unless this is gone by then.
    void later(std::function<void()> work);
    void after(std::chrono::milliseconds delay, std::function<void()> work);

    AppModel& model_;
    Services services_;
    bool started_ = false;
    bool monitoring_ = false;
    bool registrationPending_ = false;
};

}  // namespace ondral
