#pragma once

#include <QPointer>
#include <QRect>
#include <QSize>
#include <QVariant>
#include <QWidget>

#include <optional>

namespace SettingsKitUI {
class SettingsView;
}

namespace ondral {

class SettingsSectionBuilder;

// The content of the settings window: the settings UI library's sidebar
// and page area over the section table, each page built by the section
// builder, in the application's settings theme on a dark backdrop. It can
// be resized up to 900 by 800; its window keeps it at least 700 by 500
// where the screen holds that.
class SettingsView : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize kMinimumSize{700, 500};
    static constexpr QSize kMaximumSize{900, 800};

    explicit SettingsView(const SettingsSectionBuilder& builder, QWidget* parent = nullptr);

    SettingsKitUI::SettingsView* sections() const { return sections_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SettingsKitUI::SettingsView* sections_;
};

// The one settings window of the application: opened on request (the tray
// menu's "Preferences...", Ctrl+, in any window of the application, a
// second launch, "openSettingsWindow"), raised when it is open already. It
// is 800 by 650 the first time it opens, titled "Ondral Settings"; later it
// opens where and as large as it was last (kept in user defaults), always
// within the free area of its screen. Escape or
// Ctrl+W closes it, and closing deletes it, so it opens afresh at "General"
// next time.
class SettingsWindowController : public QObject {
    Q_OBJECT
public:
    static constexpr QSize kSize{800, 650};
    static inline const QString kFrameKey = QStringLiteral("settingsWindowFrame");

    // The window's last frame (position of the frame and size), from what is
    // kept under kFrameKey: the size brought within the window's range, none
    // when the value is not a frame or too little of it would be on any of
    // the `screens`.
    static std::optional<QRect> keptFrame(const QVariant& stored, const QList<QRect>& screens);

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
    void keepFrame() const;

    const SettingsSectionBuilder& builder_;
    QPointer<QWidget> window_;
};

}  // namespace ondral
