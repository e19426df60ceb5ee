#pragma once

#include "app/MenuModel.h"
#include "platform/Scheduler.h"

#include <QIcon>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

class QMenu;
class QStyle;
class QSystemTrayIcon;

namespace ondral::platform {
class UserNotificationCenter;
}

namespace ondral {

class MenuController;

// The tray icon and its menu, drawn from the menu controller's rows and
// redrawn whenever they change (not only when the menu opens: trays that
// show the menu over D-Bus miss what changes while it opens). While the menu
// is open its rows keep their places, so that a click lands on the row it
// was aimed at and the menu stays where it fits on the screen: what changes
// meanwhile is shown once it has closed. Only a submenu's rows change in
// place (the audio inputs are looked up as that submenu opens). A left click
// opens the menu too.
//
// A desktop without a tray host at start (the panel starts after the
// application, or there is none) is looked at again for a while; when none
// appears, the user is told once, by a desktop notification, how to reach
// the application without it. Main thread only.
class TrayView : public QObject {
    Q_OBJECT
public:
    struct Services {
        platform::Scheduler& scheduler;
        platform::UserNotificationCenter& userNotifications;
        // Whether a tray host is there now.
        std::function<bool()> isTrayAvailable;
    };

    static constexpr std::chrono::milliseconds kRetryInterval{2000};
    static constexpr int kRetries = 30;
    static inline const QString kToolTip = QStringLiteral("Ondral");

    // `noTrayHint`: the body of the notification shown when no tray appears.
    TrayView(MenuController& controller, Services services, QString noTrayHint, QObject* parent = nullptr);
    ~TrayView() override;

    // Shows the icon, or starts looking for a tray host.
    void start();

    QMenu& menu() const { return *menu_; }
    // Null while no tray host has been found.
    QSystemTrayIcon* icon() const { return icon_.get(); }

    // The tray icon's picture of a symbol: white on a dark round badge with
    // a light rim, so it reads on light and dark panels alike; drawn at the
    // usual tray sizes.
    static QIcon trayIcon(const QString& symbol);

    // Qt's own test: a StatusNotifier host or an XEmbed tray.
    static bool systemTrayAvailable();

    // A row's title as a menu shows it: "&" is kept (not taken for a
    // keyboard accelerator), and line breaks and tabs, which a menu row
    // cannot show, become a visible separator and a space.
    static QString menuText(const QString& title);

private:
    void rebuild();
    void menuAboutToShow();
    void menuAboutToHide();
    // Refills the submenus whose rows differ from those shown, when nothing
    // else differs; false when the whole menu must be made anew.
    bool refillSubmenus(const MenuItems& items);
    void fill(QMenu& menu, const MenuItems& items);
    // Sets each checkable row's mark from `items`: a row flips its own mark
    // when chosen, also when the choice changes nothing in the model.
    static void applyChecks(QMenu& menu, const MenuItems& items);
    void showIcon();
    void retry();

    MenuController& controller_;
    Services services_;
    const QString noTrayHint_;
    std::unique_ptr<QStyle> menuStyle_;  // outlives the menus that use it
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<QSystemTrayIcon> icon_;
    MenuItems shown_;
    bool menuOpen_ = false;
    // The rows changed while the menu was open.
    bool changedWhileOpen_ = false;
    QString shownSymbol_;
    int retriesLeft_ = kRetries;
    platform::ScheduledTaskHandle retryTask_;
};

}  // namespace ondral
