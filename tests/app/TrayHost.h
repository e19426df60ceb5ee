#pragma once

// The XEmbed tray host trayer on the test services' X server, and a mouse
// that clicks into it: Ondral's tray icon and the menu it opens, as a user
// meets them (TrayHost.cpp).

#include <QElapsedTimer>
#include <QProcess>
#include <QRect>

#include <map>
#include <optional>
#include <utility>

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
    // Whether the tray is on screen; trayer may take a while on a busy machine.
    bool waitUntilShown();
    // Clicks the middle of the tray once an icon sits in it: Ondral's, the only one.
    bool clickIcon();
    // Clicks the top edge of the icon, which the menu it opened leaves
    // uncovered (the menu opens at the pointer, and moves left to fit).
    void clickIconEdge();
    // Clicks the icon and waits for the menu it opens to be on screen and to
    // hold the keyboard, as it does once a user can press a key in it: the
    // menu's window and where it is.
    std::optional<std::pair<WindowId, QRect>> openMenu();
    // Clicks at `point` of the screen.
    void clickAt(const QPoint& point);
    // The popup windows on screen (top-level windows the window manager does
    // not handle: menus, the tray's icons), with where they are.
    std::map<WindowId, QRect> popups() const;
    // Whether another client holds the keyboard now: whether a grab of this
    // client's is refused.
    bool keyboardIsGrabbed() const;

private:
    // Where trayer's panel is on screen.
    std::optional<QRect> panel() const;

    Display* display_;
    QProcess trayer_;
    // When the last click went out: the next one waits long enough not to make a double click.
    QElapsedTimer sinceClick_;
};

}  // namespace ondral::test
