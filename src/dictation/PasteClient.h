#pragma once

#include "platform/Pasteboard.h"
#include "platform/Scheduler.h"

#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace ondral {

class AppSettings;

namespace platform {
class Accessibility;
class KeyEventPoster;
class UserNotificationCenter;
}  // namespace platform

// Pastes a finished dictation into the application in front.
class PasteClient {
public:
    virtual ~PasteClient() = default;

    // Puts `text` on the clipboard at once and pastes it a moment later.
    // Returns at once (main thread); the rest runs on the main loop and never fails.
    virtual void paste(const QString& text) = 0;
};

// The platform services the clipboard paste uses.
struct PasteServices {
    platform::Pasteboard& pasteboard;
    platform::KeyEventPoster& keys;
    platform::Accessibility& accessibility;
    platform::UserNotificationCenter& notifications;
    platform::Scheduler& scheduler;

    // The application's clipboard, XTest, freedesktop notifications and the main loop.
    static PasteServices system();
};

// Writes the clipboard, then presses Ctrl+V 0.1 s later.
//
// With "restoreClipboardAfterPaste" on, the clipboard the user had (every
// format) is put back 0.5 s after the key press, unless something else has
// been copied meanwhile. A paste that follows before that restore keeps the
// user's clipboard, not the previous dictation, as the one to put back.
//
// Without Accessibility trust (no X11 display with XTEST, as on Wayland) no
// key is pressed: the text stays on the clipboard and a notification asks the
// user to paste it.
class ClipboardPasteClient final : public PasteClient {
public:
    static constexpr std::chrono::milliseconds kKeyPressDelay{100};
    static constexpr std::chrono::milliseconds kRestoreDelay{500};
    static const QString kNotificationTitle;
    static const QString kNotificationBody;

    explicit ClipboardPasteClient(AppSettings& settings);
    ClipboardPasteClient(AppSettings& settings, PasteServices services);
    ~ClipboardPasteClient() override;

    void paste(const QString& text) override;

private:
    void performPaste();
    void restoreClipboard();
    void cancelPendingRestore();
    void showAccessibilityNotification();

    AppSettings& settings_;
    PasteServices services_;
    // What the clipboard held before the dictation; set while a restore is owed.
    std::optional<platform::PasteboardContents> backup_;
    // The text last put on the clipboard.
    QString pastedText_;
    platform::ScheduledTaskHandle pendingRestore_;
    // Work scheduled on the main loop checks this before touching the client.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ondral
