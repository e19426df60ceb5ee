#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <stdexcept>

namespace ondral {

// A failure of the application's shortcuts, with a text for people.
class ShortcutError : public std::exception {
public:
    enum class Kind { RegistrationFailed, ConflictDetected, MissingAccessibilityPermissions };

    // "Failed to register <shortcut>: <reason>".
    static ShortcutError registrationFailed(QString shortcut, QString reason);
    // "<shortcut> conflicts with <app>" or "... with another application".
    static ShortcutError conflictDetected(QString shortcut, std::optional<QString> conflictingApp = std::nullopt);
    // "Missing accessibility permissions".
    static ShortcutError missingAccessibilityPermissions();

    Kind kind() const { return kind_; }
    const QString& shortcut() const { return shortcut_; }
    const QString& reason() const { return reason_; }
    const std::optional<QString>& conflictingApp() const { return conflictingApp_; }

    QString errorDescription() const;
    // The case and its values: registrationFailed(shortcut: "Push-to-Talk", reason: "...").
    QString debugDescription() const;

    const char* what() const noexcept override { return what_.constData(); }

    friend bool operator==(const ShortcutError& a, const ShortcutError& b)
    {
        return a.kind_ == b.kind_ && a.shortcut_ == b.shortcut_ && a.reason_ == b.reason_ &&
               a.conflictingApp_ == b.conflictingApp_;
    }

private:
    ShortcutError(Kind kind, QString shortcut, QString reason, std::optional<QString> conflictingApp);

    Kind kind_;
    QString shortcut_;
    QString reason_;
    std::optional<QString> conflictingApp_;
    QByteArray what_;
};

}  // namespace ondral
