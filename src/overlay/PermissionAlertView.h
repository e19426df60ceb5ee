#pragma once

#include "overlay/FloatingPanel.h"
#include "overlay/PermissionAlertModel.h"

#include <QPointer>
#include <QWidget>

namespace ondral {

class StyledButton;

// The card that explains a missing permission: a header (symbol, title,
// explanation), one row per permission with its state (a "Grant" button
// while it is missing, where something can grant it), and "Later" and, where
// the desktop has settings for it, "Open Settings". 480 wide, as tall as its
// content, with room around it for its shadow. It checks the permissions when
// it comes on screen and whenever the application becomes active.
class PermissionAlertView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCardWidth = 480;

    PermissionAlertView(PermissionType type, platform::MicrophoneAccess& microphone,
                        const platform::Accessibility& accessibility, platform::SystemSettings& settings,
                        QWidget* parent = nullptr);
    ~PermissionAlertView() override;

    PermissionAlertModel& model() { return model_; }
    QRect cardRect() const;

    StyledButton* laterButton() const { return later_; }
    // Null when there are no settings to open for the alert's type.
    StyledButton* openSettingsButton() const { return openSettings_; }
    // The microphone row's "Grant" button; null when the alert has no such row.
    StyledButton* microphoneGrantButton() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class Header;
    class Row;

    void declareShape();

    PermissionAlertModel model_;
    Row* microphoneRow_ = nullptr;
    Row* accessibilityRow_ = nullptr;
    StyledButton* later_;
    StyledButton* openSettings_ = nullptr;
};

// The window of the permission alert: it floats just above the overlay, on
// the screen under the pointer, without taking the focus when it appears
// (a click gives it the focus, for the keyboard). It closes when its alert
// is dismissed.
class PermissionAlertWindow : public FloatingPanel {
    Q_OBJECT
public:
    PermissionAlertWindow(PermissionAlertView* view, const PanelServices& services = PanelServices::system());

    PermissionAlertView* view() const { return view_; }

private:
    PermissionAlertView* view_;
};

// Shows one permission alert at a time: a new one replaces the one shown.
class PermissionAlertPresenter : public QObject {
    Q_OBJECT
public:
    struct Services {
        platform::MicrophoneAccess& microphone;
        const platform::Accessibility& accessibility;
        platform::SystemSettings& settings;
        PanelServices panels;
    };

    explicit PermissionAlertPresenter(Services services, QObject* parent = nullptr);
    ~PermissionAlertPresenter() override;

    void present(PermissionType type);
    void dismiss();
    // The alert's window while it is open.
    PermissionAlertWindow* window() const { return window_; }

private:
    Services services_;
    QPointer<PermissionAlertWindow> window_;
};

}  // namespace ondral
