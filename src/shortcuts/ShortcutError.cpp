/*
 * Carries one of three kinds of shortcut failure with its details, and builds two texts from them.
 * errorDescription is for people; debugDescription is a call-like form with quoted strings. The
 * constructor renders errorDescription to UTF-8 once into what_, so the text is fixed at
 * construction. Each factory fills only the fields its kind uses.
 */
#include "shortcuts/ShortcutError.h"

namespace ondral {

namespace {

QString quoted(const QString& text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

}  // namespace

ShortcutError::ShortcutError(Kind kind, QString shortcut, QString reason, std::optional<QString> conflictingApp)
    : kind_(kind), shortcut_(std::move(shortcut)), reason_(std::move(reason)), conflictingApp_(std::move(conflictingApp))
{
    // Computed once here, since the fields are not changed after construction.
    what_ = errorDescription().toUtf8();
}

ShortcutError ShortcutError::registrationFailed(QString shortcut, QString reason)
{
    return {Kind::RegistrationFailed, std::move(shortcut), std::move(reason), std::nullopt};
}

ShortcutError ShortcutError::conflictDetected(QString shortcut, std::optional<QString> conflictingApp)
{
    // A conflict has no reason; the application stays none when it is unknown.
    return {Kind::ConflictDetected, std::move(shortcut), {}, std::move(conflictingApp)};
}

ShortcutError ShortcutError::missingAccessibilityPermissions()
{
    return {Kind::MissingAccessibilityPermissions, {}, {}, std::nullopt};
}

QString ShortcutError::errorDescription() const
{
    switch (kind_) {
    case Kind::RegistrationFailed:
        return QStringLiteral("Failed to register %1: %2").arg(shortcut_, reason_);
    case Kind::ConflictDetected:
        return conflictingApp_ ? QStringLiteral("%1 conflicts with %2").arg(shortcut_, *conflictingApp_)
                               : QStringLiteral("%1 conflicts with another application").arg(shortcut_);
    case Kind::MissingAccessibilityPermissions:
        return QStringLiteral("Global shortcuts need an X11 display with XTEST");
    }
    // Reached only for a kind outside the three cases, which yields an empty text.
    return {};
}

QString ShortcutError::debugDescription() const
{
    switch (kind_) {
    case Kind::RegistrationFailed:
        return QStringLiteral("registrationFailed(shortcut: %1, reason: %2)").arg(quoted(shortcut_), quoted(reason_));
    case Kind::ConflictDetected:
        return QStringLiteral("conflictDetected(shortcut: %1, conflictingApp: %2)")
            .arg(quoted(shortcut_), conflictingApp_ ? quoted(*conflictingApp_) : QStringLiteral("nil"));
    case Kind::MissingAccessibilityPermissions:
        return QStringLiteral("missingAccessibilityPermissions");
    }
    return {};
}

}  // namespace ondral
