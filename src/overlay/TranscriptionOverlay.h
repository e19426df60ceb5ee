#pragma once

#include "core/InterfaceStyle.h"
#include "overlay/FloatingPanel.h"
#include "overlay/OverlayEnvironment.h"
#include "overlay/PermissionAlertView.h"

#include <QObject>
#include <QPointer>

namespace ondral {

class InvisibleWindow;

// The transcription view of an interface style, for a panel to host: the
// heads-up view for "hud" (and every style that is not "compact"), the pill
// for "compact".
QWidget* makeTranscriptionView(InterfaceStyle style, const OverlayEnvironment& environment, QWidget* parent = nullptr);

// The floating transcription window, one at a time: the application shell
// opens it in the user's style when a dictation starts (and keeps the
// compact one open when it should stay visible) and closes it on
// "hideTranscriptionWindow". Every opening builds a new panel with a new
// view. It also presents the permission alert the compact view asks for.
class TranscriptionOverlay : public QObject {
    Q_OBJECT
public:
    struct Services {
        TranscriptionService& transcription;
        ShortcutManager& shortcuts;
        AppSettings& settings;
        platform::NotificationCenter& notifications;
        const platform::Clock& clock;
        platform::Scheduler& scheduler;
        platform::MicrophoneAccess& microphone;
        const platform::Accessibility& accessibility;
        platform::SystemSettings& systemSettings;
        platform::FrontApplicationProvider& frontApplication;
        PanelServices panels;

        // The desktop's services around the given application objects.
        static Services standard(TranscriptionService& transcription, ShortcutManager& shortcuts, AppSettings& settings,
                                 platform::MicrophoneAccess& microphone);
    };

    explicit TranscriptionOverlay(Services services, QObject* parent = nullptr);
    ~TranscriptionOverlay() override;

    // Closes the window shown, then shows a new one in `style` on the screen
    // under the pointer, in front, without taking the focus.
    void open(InterfaceStyle style);
    void close();
    bool isOpen() const;

    InvisibleWindow* panel() const;
    PermissionAlertPresenter& permissionAlerts() { return alerts_; }
    const OverlayEnvironment& environment() const { return environment_; }

private:
    Services services_;
    PermissionAlertPresenter alerts_;
    OverlayEnvironment environment_;
    QPointer<InvisibleWindow> panel_;
};

}  // namespace ondral
