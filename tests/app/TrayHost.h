#pragma once

// The XEmbed tray host trayer on the test services' X server, and a mouse
// that clicks into it: Ondral's tray icon and the menu it opens, as a user
// meets them (TrayHost.cpp).

#include <QProcess>
#include <QRect>

#include <map>
#include <optional>

typedef struct _XDisplay Display;

namespace ondral::test {

class TrayHost {
public:
    using WindowId = unsigned long;

    TrayHost();
    ~TrayHost();
    TrayHost(const TrayHost&) = delete;
    TrayHost& operator=(const TrayHost&) = delete;

    // Whether trayer is installed.
    static bool available();
    // Whether the tray is on screen.
    bool waitUntilShown();
    // Clicks the middle of the tray once an icon sits in it: Ondral's, the only one.
    bool clickIcon();
    // The popup windows on screen (top-level windows the window manager does
    // not handle: menus, the tray's icons), with where they are.
    std::map<WindowId, QRect> popups() const;

private:
    // Where trayer's panel is on screen.
    std::optional<QRect> panel() const;

    Display* display_;
    QProcess trayer_;
};

}  // namespace ondral::test
