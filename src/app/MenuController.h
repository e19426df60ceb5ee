#pragma once

#include "app/MenuModel.h"

#include <QObject>

namespace ondral::platform {
class NotificationCenter;
class Pasteboard;
class SharedApplication;
class UserNotificationCenter;
}  // namespace ondral::platform

namespace ondral {

class AppModel;
class ShellController;

// The tray menu's logic: gathers what the rows show from the model, says when
// that changed, and carries out the rows' actions. Main thread only.
class MenuController : public QObject {
    Q_OBJECT
public:
    struct Services {
        platform::Pasteboard& pasteboard;
        platform::SharedApplication& application;
        platform::NotificationCenter& notifications;
        platform::UserNotificationCenter& userNotifications;
    };

    // `canOpenPreferences`: whether a settings window exists to open.
    MenuController(AppModel& model, ShellController& shell, Services services, bool canOpenPreferences,
                   QObject* parent = nullptr);

    MenuState state() const;
    MenuItems items() const { return buildMenu(state()); }
    // The symbol of the tray icon.
    QString iconSymbol() const;

    // What choosing a row does. Work that waits for something runs on a later
    // turn of the event loop and is not waited for.
    void trigger(MenuAction action, const QString& argument = {});

signals:
    // Something the rows or the icon show has changed.
    void changed();

private:
    void startRecording();
    void stopRecording();
    // Tests the shortcuts and tells the user the outcome by a desktop notification.
    void testShortcuts();
    // Looks again for what global shortcuts need; still missing, says what
    // that is and what helps.
    void recheckShortcutsAccess();
    void tellShortcutsUnavailable();

    AppModel& model_;
    ShellController& shell_;
    Services services_;
    const bool canOpenPreferences_;
};

}  // namespace ondral
