#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <chrono>

namespace ondral::platform {

// The popup windows of this application (a menu, a list of choices) and the
// keyboard. An open popup takes the keyboard and the pointer: a key pressed
// meanwhile reaches the popup, not the window in front, and a click outside
// it closes it. Qt asks for both once, as the popup opens; one opened while
// another client holds the keyboard (a global shortcut held down, Ondral's
// own among them) would hold neither, and neither Escape nor a click could
// close it. Here such a popup takes them as soon as that grab has ended,
// and gives back what it took once it has closed. Main thread only.
class PopupGrabs final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kRetryInterval{100};

    // The application's; watches its popups from the first call on.
    static PopupGrabs& application();

    // Whether an open popup of this application holds the keyboard now.
    bool holdsKeyboard() const { return popup_ && holds_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PopupGrabs();
    void opened(QWindow* popup);
    void closed(QWindow* popup);
    // Asks for the keyboard and the pointer for the open popup until it has both.
    void grab();

    // The first popup open; those opened from it (submenus) ride on its grabs.
    QPointer<QWindow> popup_;
    bool holds_ = false;
    // Whether the grabs are ours to give back, not those Qt took as it opened.
    bool tookGrabs_ = false;
    QTimer retry_;
};

}  // namespace ondral::platform
