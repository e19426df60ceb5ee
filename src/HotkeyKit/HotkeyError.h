/*
 * Declares the library's error values. RequiredPermission wraps a two-value enum with text and
 * settings lookups. HotkeyError can be built only through its static factories, since its
 * constructor is private; it keeps a kind plus the payload field that factory sets, and what()
 * points into a description cached when the factory finishes. EventMonitorError carries a kind and
 * the service's status code and caches its description the same way.
 */
#pragma once

#include "HotkeyKit/HotkeyConflict.h"
#include "HotkeyKit/HotkeyValidationResult.h"

#include <QString>
#include <QUrl>

#include <cstdint>
#include <optional>
#include <stdexcept>

namespace HotkeyKit {

// A permission that global hot keys depend on. On Linux neither is a
// separate grant: a reachable X display whose server accepts the grabs is
// what "trusted" means; the names and texts stay for callers that show them.
class RequiredPermission {
public:
    enum Value { Accessibility, InputMonitoring };

    // Not explicit, so a bare Accessibility or InputMonitoring converts wherever a
    // RequiredPermission is expected.
    constexpr RequiredPermission(Value value) : value_(value) {}
    // Exact, case-sensitive: "Accessibility" or "Input Monitoring".
    static std::optional<RequiredPermission> fromRawValue(const QString& rawValue);

    constexpr Value value() const { return value_; }
    QString rawValue() const;
    // Same text as rawValue(); there is no separate display text.
    QString description() const { return rawValue(); }
    std::optional<QUrl> settingsURL() const;
    QString instructions() const;

    friend constexpr bool operator==(RequiredPermission, RequiredPermission) = default;

private:
    Value value_;
};

// The error of every registration of the library, with fixed texts.
class HotkeyError : public std::exception {
public:
    // The kind decides which accessor holds data: permission for InsufficientPermissions, issue
    // for InvalidHotkey, conflict for ConflictDetected, suggestion for MissingModifiers, and text
    // for the identifier, reason and message kinds.
    enum class Kind {
        InsufficientPermissions,
        InvalidHotkey,
        HotkeyAlreadyRegistered,
        ConflictDetected,
        InvalidIdentifier,
        HotkeyNotRegistered,
        ActionFailed,
        SystemError,
        InvalidCombination,
        MissingModifiers,
        EventMonitoringUnavailable,
        PlatformNotSupported,
        MonitoringNotActive,
    };

    static HotkeyError insufficientPermissions(RequiredPermission permission);
    static HotkeyError invalidHotkey(ValidationIssue issue);
    static HotkeyError hotkeyAlreadyRegistered(QString identifier);
    static HotkeyError conflictDetected(HotkeyConflict conflict);
    static HotkeyError invalidIdentifier(QString reason);
    static HotkeyError hotkeyNotRegistered(QString identifier);
    // Carries the underlying error's description.
    static HotkeyError actionFailed(QString underlyingDescription);
    static HotkeyError systemError(QString message, std::int32_t code);
    static HotkeyError invalidCombination(QString reason);
    static HotkeyError missingModifiers(ModifierSet suggestion);
    static HotkeyError eventMonitoringUnavailable();
    static HotkeyError platformNotSupported();
    static HotkeyError monitoringNotActive();

    Kind kind() const { return kind_; }
    // Empty unless the kind is InsufficientPermissions; issue, conflict and suggestion likewise
    // hold a value only for their one kind.
    const std::optional<RequiredPermission>& permission() const { return permission_; }
    const std::optional<ValidationIssue>& issue() const { return issue_; }
    const std::optional<HotkeyConflict>& conflict() const { return conflict_; }
    // The identifier, reason, message or underlying description, by kind.
    const QString& text() const { return text_; }
    // Non-zero only when systemError was given a non-zero code; 0 otherwise.
    std::int32_t code() const { return code_; }
    const std::optional<ModifierSet>& suggestion() const { return suggestion_; }

    QString errorDescription() const;
    std::optional<QString> failureReason() const;
    std::optional<QString> recoverySuggestion() const;

    bool isPermissionError() const { return kind_ == Kind::InsufficientPermissions; }
    // Groups an identifier clash with a detected conflict.
    bool isConflictError() const { return kind_ == Kind::HotkeyAlreadyRegistered || kind_ == Kind::ConflictDetected; }
    bool isValidationError() const;

    // Valid for as long as this error object lives, since it points into what_.
    const char* what() const noexcept override { return what_.constData(); }

private:
    // Private, so only the factories, which all end in finish(), can create an error, and what_ is
    // always filled.
    explicit HotkeyError(Kind kind) : kind_(kind) {}
    HotkeyError& finish();
    static HotkeyError withText(Kind kind, QString text, std::int32_t code = 0);

    Kind kind_;
    std::optional<RequiredPermission> permission_;
    std::optional<ValidationIssue> issue_;
    std::optional<HotkeyConflict> conflict_;
    QString text_;
    std::int32_t code_ = 0;
    std::optional<ModifierSet> suggestion_;
    // UTF-8 copy of errorDescription(), kept so what() can return a stable char pointer.
    QByteArray what_;
};

// The error of the system hot-key monitor, with the service's status code.
class EventMonitorError : public std::exception {
public:
    enum class Kind { FailedToCreateEventHandler, FailedToRegisterHotkey };

    // The status is the service's result code, passed unchanged into the description.
    static EventMonitorError failedToCreateEventHandler(std::int32_t status) { return {Kind::FailedToCreateEventHandler, status}; }
    static EventMonitorError failedToRegisterHotkey(std::int32_t status) { return {Kind::FailedToRegisterHotkey, status}; }

    Kind kind() const { return kind_; }
    std::int32_t status() const { return status_; }
    QString errorDescription() const;

    const char* what() const noexcept override { return what_.constData(); }

private:
    EventMonitorError(Kind kind, std::int32_t status);
    Kind kind_;
    std::int32_t status_;
    QByteArray what_;
};

}  // namespace HotkeyKit
