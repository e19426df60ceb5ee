#pragma once

#include <QPointer>
#include <QSize>
#include <QWidget>

namespace SettingsKitUI {
class SettingsView;
}

namespace ondral {

class SettingsSectionBuilder;

// The content of the settings window: the settings UI library's sidebar
// and page area over the section table, each page built by the section
// builder, in the application's settings theme on a dark backdrop. It can
// be resized between 700 by 500 and 900 by 800.
class SettingsView : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize kMinimumSize{700, 500};
    static constexpr QSize kMaximumSize{900, 800};

    explicit SettingsView(const SettingsSectionBuilder& builder, QWidget* parent = nullptr);

    SettingsKitUI::SettingsView* sections() const { return sections_; }
    // The backdrop: an opaque near-black with the heads-up material over it.
    static QColor backdropColor();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SettingsKitUI::SettingsView* sections_;
};

// The one settings window of the application: opened on request (the tray
// menu's "Preferences...", Ctrl+, in any window of the application, a
// second launch, "openSettingsWindow"), raised when it is open already. It
// is 800 by 650 when it opens, titled "Ondral Settings", and closing it
// deletes it, so it opens afresh at "General" next time.
class SettingsWindowController : public QObject {
    Q_OBJECT
public:
    static constexpr QSize kSize{800, 650};

    explicit SettingsWindowController(const SettingsSectionBuilder& builder, QObject* parent = nullptr);
    ~SettingsWindowController() override;

    // Opens the window, or brings it forward, at `section` when one is given.
    void show(const QString& section = {});
    // The window while it exists, else null.
    QWidget* window() const { return window_; }
    SettingsView* view() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const SettingsSectionBuilder& builder_;
    QPointer<QWidget> window_;
};

}  // namespace ondral
