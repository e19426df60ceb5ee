/*
 * Builds the conflict, validation-issue and validation-result values of the library. A conflict
 * fills in a missing severity and description from its type. A validation issue is made only
 * through named factories, each of which sets the one field its kind reads, and description()
 * turns that field into user text. A validation result is either the shared valid instance or an
 * invalid one carrying a single issue.
 */
#include "HotkeyKit/HotkeyConflict.h"
#include "HotkeyKit/HotkeyValidationResult.h"

namespace HotkeyKit {

namespace {

// Only a clash with a commonly used application is a warning; an application or system clash
// blocks.
HotkeyConflict::ConflictSeverity defaultSeverity(const HotkeyConflict::ConflictType& type)
{
    return type.kind() == HotkeyConflict::ConflictType::Kind::CommonApplication ? HotkeyConflict::ConflictSeverity::Warning
                                                                               : HotkeyConflict::ConflictSeverity::Blocking;
}

// Text used when no description is passed: application("app.save") gives "Already registered as
// 'app.save'", and the system case ignores the empty name.
QString defaultDescription(const HotkeyConflict::ConflictType& type)
{
    switch (type.kind()) {
    case HotkeyConflict::ConflictType::Kind::Application:
        return QStringLiteral("Already registered as '%1'").arg(type.name());
    case HotkeyConflict::ConflictType::Kind::CommonApplication:
        return QStringLiteral("Commonly used by %1").arg(type.name());
    case HotkeyConflict::ConflictType::Kind::System:
        return QStringLiteral("Reserved by system");
    }
    return {};
}

}  // namespace

// ---- HotkeyConflict ----

std::optional<HotkeyConflict::ConflictSeverity> HotkeyConflict::severityFromRawValue(int rawValue)
{
    // Only 0, 1 and 2 map to a severity; 3 or -1 give nullopt rather than an out-of-range enum
    // value.
    if (rawValue < 0 || rawValue > 2)
        return std::nullopt;
    return static_cast<ConflictSeverity>(rawValue);
}

// An explicitly passed empty description is kept as it is; only a missing one falls back to the
// default text.
HotkeyConflict::HotkeyConflict(Hotkey hotkey, ConflictType type, std::optional<ConflictSeverity> severity,
                               std::optional<QString> description)
    : type(type),
      severity(severity.value_or(defaultSeverity(type))),
      description(description ? *description : defaultDescription(type)),
      hotkey(hotkey)
{
}

// ---- ValidationIssue ----

ValidationIssue ValidationIssue::missingModifiers(std::optional<ModifierSet> suggestion)
{
    ValidationIssue issue(Kind::MissingModifiers);
    issue.suggestion_ = suggestion;
    return issue;
}

ValidationIssue ValidationIssue::withText(Kind kind, QString text)
{
    ValidationIssue issue(kind);
    issue.text_ = std::move(text);
    return issue;
}

ValidationIssue ValidationIssue::systemReserved(QString description)
{
    return withText(Kind::SystemReserved, std::move(description));
}

ValidationIssue ValidationIssue::inaccessible(QString reason)
{
    return withText(Kind::Inaccessible, std::move(reason));
}

ValidationIssue ValidationIssue::conflict(HotkeyConflict conflict)
{
    ValidationIssue issue(Kind::Conflict);
    issue.conflict_ = std::move(conflict);
    return issue;
}

ValidationIssue ValidationIssue::invalidCombination(QString reason)
{
    return withText(Kind::InvalidCombination, std::move(reason));
}

QString ValidationIssue::description() const
{
    switch (kind_) {
    case Kind::MissingModifiers:
        // Without a suggestion the text names the four modifiers instead of proposing a set.
        if (!suggestion_)
            return QStringLiteral("This key requires at least one modifier (Ctrl, Alt, Shift or Super)");
        return QStringLiteral("This key requires modifiers. Try: %1").arg(suggestion_->keyLabels().join(QLatin1Char('+')));
    case Kind::SystemReserved:
        return QStringLiteral("Reserved by system: %1").arg(text_);
    case Kind::Inaccessible:
        return QStringLiteral("Cannot register: %1").arg(text_);
    case Kind::Conflict:
        // A conflict issue shows the conflict's own text without a prefix; conflict_ is set only
        // by conflict(), which is the only factory producing this kind.
        return conflict_->description;
    case Kind::InvalidCombination:
        return QStringLiteral("Invalid combination: %1").arg(text_);
    }
    return {};
}

// ---- HotkeyValidationResult ----

const HotkeyValidationResult& HotkeyValidationResult::valid()
{
    // One function-local instance, built on first use, is shared by every caller, whereas
    // invalid() returns a fresh result holding exactly one issue.
    static const HotkeyValidationResult result{true, {}};
    return result;
}

HotkeyValidationResult HotkeyValidationResult::invalid(ValidationIssue issue)
{
    return {false, {std::move(issue)}};
}

}  // namespace HotkeyKit
