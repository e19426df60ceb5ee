#pragma once

#include "SettingsKitUI/SettingsView.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QTimer;

namespace ondral::platform {
class UserDefaults;
}

namespace SettingsKitUI {

// The window the manager shows the settings shell in: titled, closable and
// resizable, without a minimise button. It tells the manager when it closes
// and keeps its frame under "SettingsWindow" in the user defaults it is given.
class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kFrameKey = "SettingsWindow";

    SettingsWindow(std::shared_ptr<const SettingsKit::SettingsConfiguration> configuration,
                   SettingsContentBuilder contentBuilder, ondral::platform::UserDefaults* frames);

    SettingsView* settingsView() const { return view_; }
    void saveFrame();

signals:
    void closing();

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeOnScreen(const QSize& contentSize);

    SettingsView* view_;
    ondral::platform::UserDefaults* frames_;
    QTimer* frameSave_;
};

// Shows the settings shell in a window of its own and keeps at most one such
// window: a second show() brings the open window to the front (its title and
// pages stay as they are); when the user closes it, the manager forgets it
// and the next show() builds a fresh one. Main thread only.
class SettingsWindowManager : public QObject {
    Q_OBJECT
public:
    // With `frames`, the window's frame is restored from and saved to it.
    explicit SettingsWindowManager(ondral::platform::UserDefaults* frames = nullptr, QObject* parent = nullptr);
    // The window goes with its manager.
    ~SettingsWindowManager() override;

    // The process's manager; it keeps the frame in the standard user defaults.
    static SettingsWindowManager& shared();

    // Opens the window with the shell of `configuration` (titled and sized by
    // it; the pages drawn with the default theme), or brings the open one to
    // the front.
    void show(std::shared_ptr<const SettingsKit::SettingsConfiguration> configuration,
              SettingsContentBuilder contentBuilder);
    // The same for a bare list of sections: titled "Settings", 800 by 500,
    // with empty pages.
    void show(const QList<SettingsKit::AnySettingsSection>& sections);
    // Closes the open window, if any.
    void close();

    // Whether the open window is visible; false without one.
    bool isVisible() const;
    // The open window, or null.
    SettingsWindow* settingsWindow() const { return window_; }

private:
    void forgetWindow();

    ondral::platform::UserDefaults* frames_;
    QPointer<SettingsWindow> window_;
};

}  // namespace SettingsKitUI
