/*
 * Helpers shared by views that edit a shortcut setting: reading a stored text into a hotkey,
 * choosing what to show from the last registration, wording a refusal, and scheduling a new
 * registration. shownHotkey and shownProblem trust the registration state only while its
 * storedText equals the current stored text. A freshly edited text that is not yet registered is
 * therefore shown from the text itself.
 */
#include "shortcuts/ShortcutEditing.h"

#include "shortcuts/ShortcutManager.h"

#include "core/AppNotifications.h"

#include "HotkeyKit/HotkeyParser.h"

#include "platform/NotificationCenter.h"

namespace ondral {

std::optional<HotkeyKit::Hotkey> hotkeyForSetting(const QString& stored, const QString& defaultText)
{
    // An empty stored text means the default. For example, stored "" with default "Shift+Super+R"
    // parses the default, and when both are empty there is no hotkey.
    const QString text = stored.isEmpty() ? defaultText : stored;
    if (text.isEmpty())
        return std::nullopt;
    const std::optional<HotkeyKit::Hotkey> parsed = HotkeyKit::HotkeyParser::parse(text);
    if (!parsed)
        return std::nullopt;
    // Only the parsed key and modifiers are kept; the hotkey is rebuilt with tap behavior.
    return HotkeyKit::Hotkey(parsed->key, parsed->modifiers, HotkeyKit::HotkeyBehavior::tap());
}

std::optional<HotkeyKit::Hotkey> shownHotkey(const std::optional<ShortcutState>& state, const QString& stored,
                                             const QString& defaultText)
{
    // The registered key is shown only when there is a state, it was made from this exact stored
    // text, and it registered something; any mismatch falls back to parsing.
    if (state && state->storedText == stored && state->registered)
        return HotkeyKit::Hotkey(state->registered->key, state->registered->modifiers, HotkeyKit::HotkeyBehavior::tap());
    return hotkeyForSetting(stored, defaultText);
}

QString shownProblem(const std::optional<ShortcutState>& state, const QString& stored)
{
    // A problem from an older stored text is dropped, so it is not shown against the new one.
    return state && state->storedText == stored ? state->problem : QString();
}

QString refusalText(const HotkeyKit::Hotkey& hotkey, const QString& reason)
{
    return QStringLiteral("%1 cannot be used: %2").arg(hotkey.keyLabels(), reason);
}

void refreshShortcutsLater(ShortcutManager& manager, platform::NotificationCenter& notifications,
                           HotkeyKit::LineWriter writeLine)
{
    // Queued on the manager's thread as a later event; the functor captures raw pointers, so the
    // notification center must outlive the queued call.
    QMetaObject::invokeMethod(
        &manager,
        [manager = &manager, notifications = &notifications, writeLine = std::move(writeLine)] {
            // Only ShortcutError is caught; anything else thrown by registerShortcuts leaves this
            // functor uncaught.
            try {
                manager->registerShortcuts();
                writeLine(QStringLiteral("✅ Shortcuts refreshed after settings change"));
            } catch (const ShortcutError& error) {
                writeLine(QStringLiteral("❌ Failed to refresh shortcuts: ") + error.errorDescription());
                // Without global shortcuts here a restart changes nothing: the
                // shortcut's view says what is missing, as the start-up's notice did.
                if (error.kind() == ShortcutError::Kind::MissingAccessibilityPermissions)
                    return;
                // The toast's text travels under the "message" key of the notification's payload.
                notifications->post(QString::fromLatin1(notifications::showErrorToast),
                                    {{QStringLiteral("message"),
                                      QStringLiteral("Failed to update keyboard shortcuts. Please restart the app.")}});
            }
        },
        Qt::QueuedConnection);
}

}  // namespace ondral
