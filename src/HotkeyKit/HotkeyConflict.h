#pragma once

#include "HotkeyKit/Hotkey.h"

#include <QString>

#include <optional>

namespace HotkeyKit {

// That a hot key collides with something: another registration of the
// library, a system shortcut, or a shortcut common applications use.
struct HotkeyConflict {
    class ConflictType {
    public:
        enum class Kind { Application, CommonApplication, System };

        // A registration of the library holds the hot key.
        static ConflictType application(QString identifier) { return {Kind::Application, std::move(identifier)}; }
        static ConflictType commonApplication(QString appName) { return {Kind::CommonApplication, std::move(appName)}; }
        static ConflictType system() { return {Kind::System, {}}; }

        Kind kind() const { return kind_; }
        // The holder's identifier (application) or the application name
        // (commonApplication); empty for system.
        const QString& name() const { return name_; }

        friend bool operator==(const ConflictType&, const ConflictType&) = default;

    private:
        ConflictType(Kind kind, QString name) : kind_(kind), name_(std::move(name)) {}
        Kind kind_;
        QString name_;
    };

    // Ordered by raw value: blocking < warning < informational.
    enum class ConflictSeverity { Blocking = 0, Warning = 1, Informational = 2 };
    static std::optional<ConflictSeverity> severityFromRawValue(int rawValue);

    ConflictType type;
    ConflictSeverity severity;
    QString description;
    Hotkey hotkey;  // the hot key asked for

    // Without a severity: warning for commonApplication, blocking otherwise.
    // Without a description: "Already registered as '<id>'", "Commonly used by
    // <app>" or "Reserved by system".
    HotkeyConflict(Hotkey hotkey, ConflictType type, std::optional<ConflictSeverity> severity = std::nullopt,
                   std::optional<QString> description = std::nullopt);

    friend bool operator==(const HotkeyConflict&, const HotkeyConflict&) = default;
};

}  // namespace HotkeyKit
