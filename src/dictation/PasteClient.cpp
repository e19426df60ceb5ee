#include "dictation/PasteClient.h"

#include "core/AppSettings.h"
#include "core/Logging.h"
#include "core/Uuid.h"
#include "platform/Accessibility.h"
#include "platform/KeyEventPoster.h"
#include "platform/UserNotificationCenter.h"

namespace ondral {

const QString ClipboardPasteClient::kNotificationTitle = QStringLiteral("Ondral needs accessibility permissions");
const QString ClipboardPasteClient::kNotificationBody = QStringLiteral(
    "Copied text to clipboard but couldn't paste automatically. Grant Accessibility access in System Settings.");

PasteServices PasteServices::system()
{
    return {platform::Pasteboard::general(), platform::KeyEventPoster::system(), platform::Accessibility::system(),
            platform::UserNotificationCenter::current(), platform::Scheduler::main()};
}

ClipboardPasteClient::ClipboardPasteClient(AppSettings& settings) : ClipboardPasteClient(settings, PasteServices::system())
{
}

ClipboardPasteClient::ClipboardPasteClient(AppSettings& settings, PasteServices services)
    : settings_(settings), services_(services)
{
}

ClipboardPasteClient::~ClipboardPasteClient()
{
    *alive_ = false;
    cancelPendingRestore();
}

void ClipboardPasteClient::paste(const QString& text)
{
    // A restore still owed belongs to the previous paste; this one's key press comes first.
    cancelPendingRestore();
    // While a restore is owed the clipboard holds our own text: keep the user's.
    if (settings_.restoreClipboardAfterPaste() && !backup_)
        backup_ = services_.pasteboard.contents();
    services_.pasteboard.setContents(platform::PasteboardContents::fromString(text));
    pastedText_ = text;
    services_.scheduler.after(kKeyPressDelay, [this, alive = alive_] {
        if (*alive)
            performPaste();
    });
}

void ClipboardPasteClient::performPaste()
{
    // Of several pastes in quick succession, the last key press times the restore.
    cancelPendingRestore();
    if (!services_.accessibility.isProcessTrusted()) {
        AppLogger::log(LogLevel::Warning, LogCategory::Transcription,
                       QStringLiteral("Paste key not posted: no Accessibility trust; the text stays on the clipboard"));
        backup_.reset();
        showAccessibilityNotification();
        return;
    }
    if (!services_.keys.postKeyStroke(Qt::Key_V, Qt::ControlModifier)) {
        // Nothing was pasted: restoring would take away the only copy the user can paste.
        AppLogger::log(LogLevel::Error, LogCategory::Transcription,
                       QStringLiteral("Paste key could not be posted; the text stays on the clipboard"));
        backup_.reset();
        return;
    }
    if (!settings_.restoreClipboardAfterPaste() || !backup_) {
        backup_.reset();
        return;
    }
    pendingRestore_ = services_.scheduler.after(kRestoreDelay, [this, alive = alive_] {
        if (*alive)
            restoreClipboard();
    });
}

void ClipboardPasteClient::restoreClipboard()
{
    pendingRestore_.reset();
    const std::optional<platform::PasteboardContents> backup = std::exchange(backup_, std::nullopt);
    // An empty clipboard is not put back: the dictated text stays.
    if (!backup || backup->isEmpty())
        return;
    if (services_.pasteboard.string() != pastedText_) {
        AppLogger::log(LogLevel::Info, LogCategory::Transcription,
                       QStringLiteral("Clipboard changed since the paste; the previous clipboard is not restored"));
        return;
    }
    services_.pasteboard.setContents(*backup);
}

void ClipboardPasteClient::cancelPendingRestore()
{
    if (pendingRestore_) {
        pendingRestore_->cancel();
        pendingRestore_.reset();
    }
}

void ClipboardPasteClient::showAccessibilityNotification()
{
    const platform::UserNotification notification{newUuidString(), kNotificationTitle, kNotificationBody};
    // Failures are logged by the notification centre; nothing else is to be done.
    services_.notifications.add(notification);
}

}  // namespace ondral
