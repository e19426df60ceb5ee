#pragma once

#include "HotkeyKit/Hotkey.h"
#include "HotkeyKit/HotkeyValidationResult.h"

#include <memory>
#include <optional>
#include <vector>

namespace HotkeyKit {

class ConflictResolver;

class HotkeyValidator {
public:
    virtual ~HotkeyValidator() = default;
    virtual HotkeyValidationResult validate(const Hotkey& hotkey) const = 0;
};

// One check of a hot key; none when it has nothing to say.
class ValidationRule {
public:
    virtual ~ValidationRule() = default;
    virtual std::optional<ValidationIssue> validate(const Hotkey& hotkey) const = 0;
};

// A key that needs a modifier must have one the system sees (command,
// option, control or shift): the function bit or unknown bits alone would
// leave the bare key grabbed system-wide.
class ModifierRequirementRule final : public ValidationRule {
public:
    std::optional<ValidationIssue> validate(const Hotkey& hotkey) const override;
};

// A modifier key is not also its own modifier (command with command, ...).
class ModifierKeyRule final : public ValidationRule {
public:
    std::optional<ValidationIssue> validate(const Hotkey& hotkey) const override;
};

// The desktop's paste keys (Ctrl+V, Ctrl+Shift+V, Shift+Insert) stay with the
// applications: grabbed, they would paste nowhere, the dictated text
// included. The function bit and unknown bits do not change the key grabbed.
class PasteKeyRule final : public ValidationRule {
public:
    std::optional<ValidationIssue> validate(const Hotkey& hotkey) const override;
};

// Runs its rules in order and collects every issue; no rule stops the others.
class StandardHotkeyValidator final : public HotkeyValidator {
public:
    StandardHotkeyValidator(std::vector<std::shared_ptr<const ValidationRule>> rules,
                            std::shared_ptr<ConflictResolver> conflictResolver = nullptr);

    HotkeyValidationResult validate(const Hotkey& hotkey) const override;

    const std::vector<std::shared_ptr<const ValidationRule>>& rules() const { return rules_; }
    // Held for the owner; validate() does not consult it.
    const std::shared_ptr<ConflictResolver>& conflictResolver() const { return conflictResolver_; }

private:
    std::vector<std::shared_ptr<const ValidationRule>> rules_;
    std::shared_ptr<ConflictResolver> conflictResolver_;
};

}  // namespace HotkeyKit
