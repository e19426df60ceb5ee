/*
 * Implements the texts of the library's errors. RequiredPermission maps its two values to a raw
 * name, a settings URL and instructions. Each HotkeyError factory sets the one optional field or
 * text its kind reads, then calls finish(), which caches the UTF-8 description for what().
 * errorDescription, failureReason and recoverySuggestion then switch on the kind and read that
 * field. EventMonitorError does the same caching in its constructor from a kind and a status code.
 */
#include "HotkeyKit/HotkeyError.h"

namespace HotkeyKit {

// ---- RequiredPermission ----

std::optional<RequiredPermission> RequiredPermission::fromRawValue(const QString& rawValue)
{
    // Compares against rawValue() of both values, so only "Accessibility" and "Input Monitoring"
    // parse; the braced list converts through the implicit Value constructor.
    for (RequiredPermission p : {Accessibility, InputMonitoring}) {
        if (p.rawValue() == rawValue)
            return p;
    }
    return std::nullopt;
}

QString RequiredPermission::rawValue() const
{
    // Anything other than Accessibility is treated as Input Monitoring, which holds while the enum
    // has two values.
    return value_ == Accessibility ? QStringLiteral("Accessibility") : QStringLiteral("Input Monitoring");
}

std::optional<QUrl> RequiredPermission::settingsURL() const
{
    // Returns a URL for both values; the optional is never empty here.
    return QUrl(value_ == Accessibility
                    ? QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility")
                    : QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_ListenEvent"));
}

QString RequiredPermission::instructions() const
{
    return value_ == Accessibility
               ? QStringLiteral("Start Ondral in an X11 session whose X server offers XTEST; no setting grants it")
               : QStringLiteral("Start Ondral in an X11 session, where key grabs see the keyboard; no setting grants it");
}

namespace {

// "Shift+Super", or "No modifiers".
QString modifierNames(ModifierSet modifiers)
{
    // An empty set uses its own description instead of an empty joined list; otherwise the labels
    // are joined with '+'.
    return modifiers.isEmpty() ? modifiers.description() : modifiers.keyLabels().join(QLatin1Char('+'));
}

}  // namespace

// ---- HotkeyError ----

HotkeyError& HotkeyError::finish()
{
    // Must run after all fields are set. what() returns a pointer into this cached copy, so a
    // field changed afterwards would not show up there.
    what_ = errorDescription().toUtf8();
    return *this;
}

HotkeyError HotkeyError::insufficientPermissions(RequiredPermission permission)
{
    HotkeyError e(Kind::InsufficientPermissions);
    e.permission_ = permission;
    return e.finish();
}

HotkeyError HotkeyError::invalidHotkey(ValidationIssue issue)
{
    HotkeyError e(Kind::InvalidHotkey);
    e.issue_ = std::move(issue);
    return e.finish();
}

// Shared by the text-only kinds. code stays 0 unless systemError passes one, and the kinds without
// a message pass an empty text.
HotkeyError HotkeyError::withText(Kind kind, QString text, std::int32_t code)
{
    HotkeyError e(kind);
    e.text_ = std::move(text);
    e.code_ = code;
    return e.finish();
}

HotkeyError HotkeyError::hotkeyAlreadyRegistered(QString identifier)
{
    return withText(Kind::HotkeyAlreadyRegistered, std::move(identifier));
}

HotkeyError HotkeyError::conflictDetected(HotkeyConflict conflict)
{
    HotkeyError e(Kind::ConflictDetected);
    e.conflict_ = std::move(conflict);
    return e.finish();
}

HotkeyError HotkeyError::invalidIdentifier(QString reason)
{
    return withText(Kind::InvalidIdentifier, std::move(reason));
}

HotkeyError HotkeyError::hotkeyNotRegistered(QString identifier)
{
    return withText(Kind::HotkeyNotRegistered, std::move(identifier));
}

HotkeyError HotkeyError::actionFailed(QString underlyingDescription)
{
    return withText(Kind::ActionFailed, std::move(underlyingDescription));
}

HotkeyError HotkeyError::systemError(QString message, std::int32_t code)
{
    return withText(Kind::SystemError, std::move(message), code);
}

HotkeyError HotkeyError::invalidCombination(QString reason)
{
    return withText(Kind::InvalidCombination, std::move(reason));
}

// Unlike ValidationIssue::missingModifiers, the suggestion here is required; errorDescription and
// recoverySuggestion rely on this when they dereference it.
HotkeyError HotkeyError::missingModifiers(ModifierSet suggestion)
{
    HotkeyError e(Kind::MissingModifiers);
    e.suggestion_ = suggestion;
    return e.finish();
}

HotkeyError HotkeyError::eventMonitoringUnavailable()
{
    // Kinds without a message go through withText only to get finish(); their texts are fixed.
    return withText(Kind::EventMonitoringUnavailable, {});
}

HotkeyError HotkeyError::platformNotSupported()
{
    return withText(Kind::PlatformNotSupported, {});
}

HotkeyError HotkeyError::monitoringNotActive()
{
    return withText(Kind::MonitoringNotActive, {});
}

// Each case reads only the field its own factory filled, such as permission_ for
// InsufficientPermissions or issue_ for InvalidHotkey; the trailing empty return is reached only
// for a value outside the enum.
QString HotkeyError::errorDescription() const
{
    switch (kind_) {
    case Kind::InsufficientPermissions:
        return QStringLiteral("Missing required permission: %1").arg(permission_->rawValue());
    case Kind::InvalidHotkey:
        return QStringLiteral("Invalid hotkey: %1").arg(issue_->description());
    case Kind::HotkeyAlreadyRegistered:
        return QStringLiteral("A hotkey is already registered with identifier '%1'").arg(text_);
    case Kind::ConflictDetected:
        return QStringLiteral("Hotkey conflict: %1").arg(conflict_->description);
    case Kind::InvalidIdentifier:
        return QStringLiteral("Invalid identifier: %1").arg(text_);
    case Kind::HotkeyNotRegistered:
        return QStringLiteral("No hotkey registered with identifier '%1'").arg(text_);
    case Kind::ActionFailed:
        return QStringLiteral("Hotkey action failed: %1").arg(text_);
    case Kind::SystemError:
        // systemError("grab failed", 10) gives "System error (10): grab failed".
        return QStringLiteral("System error (%1): %2").arg(QString::number(code_), text_);
    case Kind::InvalidCombination:
        return QStringLiteral("Invalid hotkey combination: %1").arg(text_);
    case Kind::MissingModifiers:
        return QStringLiteral("Hotkey requires modifiers. Try adding: %1").arg(modifierNames(*suggestion_));
    case Kind::EventMonitoringUnavailable:
        return QStringLiteral("Keyboard event monitoring is not available");
    case Kind::PlatformNotSupported:
        return QStringLiteral("This platform is not supported");
    case Kind::MonitoringNotActive:
        return QStringLiteral("Hotkey monitoring is not active");
    }
    return {};
}

std::optional<QString> HotkeyError::failureReason() const
{
    // Only permission, system and event-monitoring errors explain a cause; every other kind gives
    // nullopt.
    switch (kind_) {
    case Kind::InsufficientPermissions:
        return QStringLiteral("%1 permission is required for global hotkeys").arg(permission_->rawValue());
    case Kind::SystemError:
        return QStringLiteral("The X server refused the key grab (error %1)").arg(QString::number(code_));
    case Kind::EventMonitoringUnavailable:
        return QStringLiteral("The X11 hot-key monitor cannot reach the X display");
    default:
        return std::nullopt;
    }
}

std::optional<QString> HotkeyError::recoverySuggestion() const
{
    switch (kind_) {
    case Kind::InsufficientPermissions:
        return permission_->instructions();
    case Kind::InvalidHotkey:
        // For an invalid hot key the advice follows the validation issue's kind, not this error's.
        switch (issue_->kind()) {
        case ValidationIssue::Kind::MissingModifiers: return QStringLiteral("Add at least one modifier key (Ctrl, Alt, Shift or Super)");
        case ValidationIssue::Kind::SystemReserved: return QStringLiteral("Choose a different key combination that isn't reserved by the system");
        case ValidationIssue::Kind::Inaccessible: return QStringLiteral("Check accessibility permissions or try a different combination");
        case ValidationIssue::Kind::Conflict: return QStringLiteral("Choose a different key combination to avoid conflicts");
        case ValidationIssue::Kind::InvalidCombination: return QStringLiteral("Use a valid key combination");
        }
        return std::nullopt;
    case Kind::HotkeyAlreadyRegistered:
        return QStringLiteral("Unregister the existing hotkey first or use a different identifier");
    case Kind::ConflictDetected:
        // The advice softens with severity, and an informational conflict gets none.
        switch (conflict_->severity) {
        case HotkeyConflict::ConflictSeverity::Blocking: return QStringLiteral("Choose a different key combination");
        case HotkeyConflict::ConflictSeverity::Warning: return QStringLiteral("Consider using a different combination to avoid conflicts");
        case HotkeyConflict::ConflictSeverity::Informational: return std::nullopt;
        }
        return std::nullopt;
    case Kind::InvalidIdentifier:
        return QStringLiteral("Use alphanumeric characters and dots for namespacing (e.g., 'app.action')");
    case Kind::HotkeyNotRegistered:
        return QStringLiteral("Register the hotkey before attempting to use it");
    case Kind::ActionFailed:
        return QStringLiteral("Check the action implementation for errors");
    case Kind::SystemError:
        return QStringLiteral("Try restarting the application");
    case Kind::InvalidCombination:
        return QStringLiteral("Choose a valid key combination");
    case Kind::MissingModifiers:
        // Uses the same modifier text as errorDescription, so an empty suggestion shows the set's
        // description here too.
        return QStringLiteral("Add the suggested modifiers: %1").arg(modifierNames(*suggestion_));
    case Kind::EventMonitoringUnavailable:
        return QStringLiteral("Start Ondral in an X11 session, whose display takes key grabs");
    case Kind::PlatformNotSupported:
        return QStringLiteral("Global shortcuts need an X11 session");
    case Kind::MonitoringNotActive:
        return QStringLiteral("Ensure at least one hotkey is registered");
    }
    return std::nullopt;
}

bool HotkeyError::isValidationError() const
{
    // SystemReserved, Inaccessible and Conflict issues arrive wrapped in InvalidHotkey, so they
    // count as validation errors too.
    return kind_ == Kind::InvalidHotkey || kind_ == Kind::InvalidCombination || kind_ == Kind::MissingModifiers;
}

// ---- EventMonitorError ----

EventMonitorError::EventMonitorError(Kind kind, std::int32_t status) : kind_(kind), status_(status)
{
    // Built once here, since the kind and status never change after construction.
    what_ = errorDescription().toUtf8();
}

QString EventMonitorError::errorDescription() const
{
    // The prefix depends only on the kind: failedToRegisterHotkey(3) gives "Failed to register
    // hotkey. Status: 3".
    const QString prefix = kind_ == Kind::FailedToCreateEventHandler ? QStringLiteral("Failed to start the X11 hot-key monitor. Status: ")
                                                                     : QStringLiteral("Failed to register hotkey. Status: ");
    return prefix + QString::number(status_);
}

}  // namespace HotkeyKit
