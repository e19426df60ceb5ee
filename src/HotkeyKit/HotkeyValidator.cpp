/*
 * Checks a hot key against separate rules, each returning at most one issue.
 * StandardHotkeyValidator runs its rules in the order given and gathers their issues into one
 * result. Each rule here looks only at the key and its modifiers.
 */
#include "HotkeyKit/HotkeyValidator.h"

#include "platform/PasteKeys.h"

namespace HotkeyKit {

std::optional<ValidationIssue> ModifierRequirementRule::validate(const Hotkey& hotkey) const
{
    // Keys that may stand alone pass whatever their modifiers are. For any other key, only the
    // modifiers systemModifiers() keeps count: R with only the function bit yields
    // missingModifiers, suggesting command.
    if (hotkey.key.isUsableWithoutModifiers())
        return std::nullopt;
    if (hotkey.modifiers.systemModifiers().isEmpty())
        return ValidationIssue::missingModifiers(ModifierSet::command);
    return std::nullopt;
}

std::optional<ValidationIssue> ModifierKeyRule::validate(const Hotkey& hotkey) const
{
    struct Rule {
        KeyCode left;
        KeyCode right;
        ModifierSet modifier;
        const char* reason;
    };
    static const Rule rules[] = {
        {KeyCode::Command, KeyCode::RightCommand, ModifierSet::command, "Cannot use Super as both key and modifier"},
        {KeyCode::Shift, KeyCode::RightShift, ModifierSet::shift, "Cannot use Shift as both key and modifier"},
        {KeyCode::Option, KeyCode::RightOption, ModifierSet::option, "Cannot use Alt as both key and modifier"},
        {KeyCode::Control, KeyCode::RightControl, ModifierSet::control, "Cannot use Ctrl as both key and modifier"},
    };
    // A left or right modifier key together with its own modifier fails, e.g. RightShift with
    // shift. The first matching row gives the reason.
    for (const Rule& rule : rules) {
        if ((hotkey.key == rule.left || hotkey.key == rule.right) && hotkey.modifiers.contains(rule.modifier))
            return ValidationIssue::invalidCombination(QLatin1String(rule.reason));
    }
    return std::nullopt;
}

std::optional<ValidationIssue> PasteKeyRule::validate(const Hotkey& hotkey) const
{
    // The check uses only the system modifiers, so extra bits cannot hide a paste key. The message
    // names the key as it would be grabbed.
    const Hotkey grabbed(hotkey.key, hotkey.modifiers.systemModifiers());
    if (!ondral::platform::pasteKeys::contains(grabbed.key.rawValue(), grabbed.modifiers.eventModifierFlags().rawValue))
        return std::nullopt;
    return ValidationIssue::systemReserved(
        QStringLiteral("%1 is a paste key, and Ondral pastes with it").arg(grabbed.keyLabels()));
}

StandardHotkeyValidator::StandardHotkeyValidator(std::vector<std::shared_ptr<const ValidationRule>> rules,
                                                 std::shared_ptr<ConflictResolver> conflictResolver)
    : rules_(std::move(rules)), conflictResolver_(std::move(conflictResolver))
{
}

HotkeyValidationResult StandardHotkeyValidator::validate(const Hotkey& hotkey) const
{
    HotkeyValidationResult result;
    for (const auto& rule : rules_) {
        if (std::optional<ValidationIssue> issue = rule->validate(hotkey))
            result.issues.push_back(std::move(*issue));
    }
    // An empty rule list, or rules that all return nothing, gives a valid result with no issues.
    result.isValid = result.issues.empty();
    return result;
}

}  // namespace HotkeyKit
