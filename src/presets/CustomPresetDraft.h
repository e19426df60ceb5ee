#pragma once

#include "dictation/CustomPreset.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace ondral {

// An instruction text the editor offers: the card shows `cardText`, its "Use"
// button writes the longer `instructions`.
struct PresetExample {
    QString title;
    QString cardText;
    QString instructions;
};

// "Code Review" and "Blog Outline", in that order.
const QList<PresetExample>& presetExamples();
// The 36 symbol names the icon picker offers, in grid order, six to a row.
// They are what a preset stores; a stored name outside this list is kept.
const QStringList& presetIconSymbols();

// What the presets page and the chooser ask before deleting a custom preset:
// `Are you sure you want to delete "<name>"? This action cannot be undone.`
QString presetDeletionMessage(const QString& name);

// The copy "Duplicate" makes: a new id, the name followed by " Copy", the
// same icon, description and instructions, made `now`, never used, and
// processed in the cloud whatever the source says.
CustomPreset duplicateOf(const CustomPreset& source, const QDateTime& now, const QUuid& id = QUuid::createUuid());

// The editor's form: the four texts exactly as typed (nothing trims or cuts
// them), their limits counted in user-perceived characters, and the preset
// a save produces.
class CustomPresetDraft {
public:
    static constexpr qint64 kNameLimit = 30;
    static constexpr qint64 kDescriptionLimit = 100;
    static constexpr qint64 kInstructionsLimit = 500;
    static constexpr auto kDefaultIcon = "star";

    // Empty with the default icon, or filled from `editing` (an absent
    // description as an empty text).
    explicit CustomPresetDraft(std::optional<CustomPreset> editing = std::nullopt);

    QString name;
    QString icon;
    QString description;
    QString instructions;

    const std::optional<CustomPreset>& editingPreset() const { return editing_; }
    bool isEditing() const { return editing_.has_value(); }

    // A name and instructions that are not empty (spaces count), and no text
    // over its limit (the description is optional but limited too).
    bool isValid() const;

    // Why the draft cannot be saved, the first reason in the form's order;
    // empty when it can.
    QString invalidReason() const;
    // Whether anything differs from what the editor started with.
    bool hasChanges() const;

    bool isNameOverLimit() const;
    bool isDescriptionOverLimit() const;
    bool isInstructionsOverLimit() const;

    // "12/30 characters" and the like; they count past the limit.
    QString nameCounter() const;
    QString descriptionCounter() const;
    QString instructionsCounter() const;

    // Replaces the instructions with the example's; nothing else changes.
    void use(const PresetExample& example);

    // The finished preset: the edited preset's id and creation date (else
    // `newId` and `now`), the texts as typed with an empty description left
    // out, no last use, cloud processing on.
    CustomPreset build(const QDateTime& now, const QUuid& newId = QUuid::createUuid()) const;

private:
    std::optional<CustomPreset> editing_;
};

}  // namespace ondral
