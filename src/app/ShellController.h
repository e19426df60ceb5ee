#pragma once

#include "app/DictationNotices.h"
#include "platform/Accessibility.h"
#include "platform/Scheduler.h"
#include "platform/UserNotificationCenter.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <functional>

namespace ondral::platform {
class NotificationCenter;
class SharedApplication;
class URLOpener;
}  // namespace ondral::platform

namespace ondral {

class AppModel;
class PresetToastHost;
class SettingsWindowPresenter;
class TranscriptionWindowHost;

// The application's delegate: turns the application notifications into
// actions (a dictation started or stopped, the floating transcription window
// shown or hidden, the preset toast), applies the activation policy, keeps
// the settings window's frame, answers the user's responses to desktop
// notifications, and shows the error and permission requests of start-up
// and the shortcuts as desktop notifications, as well as what goes wrong in a
// dictation (DictationNotices). Main thread only.
class ShellController : public QObject {
    Q_OBJECT
public:
    struct Services {
        platform::NotificationCenter& notifications;
        platform::Scheduler& scheduler;
        platform::SharedApplication& application;
        platform::UserNotificationCenter& userNotifications;
        platform::URLOpener& urls;
    };
    // The windows of subsystems built elsewhere; null while they do not exist.
    struct Windows {
        TranscriptionWindowHost* transcription = nullptr;
        PresetToastHost* presetToast = nullptr;
        SettingsWindowPresenter* settings = nullptr;
    };

    static constexpr std::chrono::milliseconds kSettingsRestyleDelay{100};
    // A toggle press this soon after the recording ended by itself (its
    // length limit, a lost microphone) is the stop the user meant.
    static constexpr std::chrono::milliseconds kPressAfterCutOff{3000};

    // Desktop-notification texts of the requests shown.
    static inline const QString kErrorTitle = QStringLiteral("Ondral");

    ShellController(AppModel& model, Services services, Windows windows, QObject* parent = nullptr);

    // The launch work, once: observers, activation policy, the always-visible
    // compact window, the settings window's frame a moment later.
    void launch();

    void showTranscriptionWindow();
    void hideTranscriptionWindow();
    void handleInterfaceStyleChange();
    void updateActivationPolicy();
    void showPresetChangeToast();
    // Opens the settings window (at `section`, when given) and restyles it.
    void openSettings(const QString& section = {});

    // The user answered one of the application's desktop notifications:
    // opened it, or pressed its action `action`.
    void respond(const platform::UserNotification& notification,
                 const QString& action = platform::UserNotificationCenter::kOpenAction);

    // Whether a dictation's start or stop ended without an error; logs why
    // not (the coordinator's state is what shows it to the user).
    static bool succeeded(const QFuture<void>& ended, const QString& what);

    // A desktop notification's title and body for a "showPermissionAlert" type
    // ("microphone", "accessibility", "both"), with what the last check found
    // keeps global shortcuts from working.
    static std::pair<QString, QString> permissionAlertText(const QString& type,
                                                           platform::Accessibility::Missing missing);
    // Its identifier: told again, it takes the place of the one still shown.
    static QString permissionAlertIdentifier(const QString& type);
    // Tells what the "showPermissionAlert" `type` misses by desktop
    // notification, in place of the one told before.
    void tellPermissionMissing(const QString& type);

private:
    // Runs `work` on a later turn of the event loop, unless this is gone by then.
    void later(std::function<void()> work);
    void observe(const char* name, std::function<void(const QVariantMap&)> handler);
    void notifyUser(const QString& title, const QString& body);
    // Frames the settings window kSettingsRestyleDelay from now.
    void restyleSettingsWindowLater();
    void syncToggleShortcut();
    void endPressAfterCutOff();

    AppModel& model_;
    Services services_;
    Windows windows_;
    DictationNotices dictationNotices_;
    // Pending while a recording that ended by itself is recent.
    platform::ScheduledTaskHandle afterCutOff_;
    // Start and stop presses of the shortcuts not yet handed to the dictation.
    int pressesInFlight_ = 0;
    bool launched_ = false;
};

}  // namespace ondral
