#pragma once

#include "HotkeyKit/HotkeyConflict.h"

#include <QString>

#include <optional>
#include <vector>

namespace HotkeyKit {

// One thing wrong with a hot key.
class ValidationIssue {
public:
    enum class Kind { MissingModifiers, SystemReserved, Inaccessible, Conflict, InvalidCombination };

    static ValidationIssue missingModifiers(std::optional<ModifierSet> suggestion);
    static ValidationIssue systemReserved(QString description);
    static ValidationIssue inaccessible(QString reason);
    static ValidationIssue conflict(HotkeyConflict conflict);
    static ValidationIssue invalidCombination(QString reason);

    Kind kind() const { return kind_; }
    const std::optional<ModifierSet>& suggestion() const { return suggestion_; }
    // The description, reason or nothing, by kind.
    const QString& text() const { return text_; }
    const std::optional<HotkeyConflict>& hotkeyConflict() const { return conflict_; }

    // "This key requires modifiers. Try: Cmd", "Invalid combination: ...".
    QString description() const;

    friend bool operator==(const ValidationIssue&, const ValidationIssue&) = default;

private:
    explicit ValidationIssue(Kind kind) : kind_(kind) {}
    static ValidationIssue withText(Kind kind, QString text);
    Kind kind_;
    std::optional<ModifierSet> suggestion_;
    QString text_;
    std::optional<HotkeyConflict> conflict_;
};

// The outcome of checking a hot key before registration.
struct HotkeyValidationResult {
    bool isValid = true;
    std::vector<ValidationIssue> issues;

    static const HotkeyValidationResult& valid();
    static HotkeyValidationResult invalid(ValidationIssue issue);

    friend bool operator==(const HotkeyValidationResult&, const HotkeyValidationResult&) = default;
};

}  // namespace HotkeyKit
