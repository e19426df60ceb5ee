/*
 * Holds the state behind the custom preset editor: the draft's four texts, their grapheme-based
 * limits and counters, the validation message, and the conversion into a CustomPreset. A draft
 * either starts empty or copies an existing preset. That starting point is kept so that hasChanges
 * and build can refer back to it. The file also supplies the fixed example instructions, the icon
 * symbol list, the deletion prompt and the duplicate operation used elsewhere in the presets UI.
 */
#include "presets/CustomPresetDraft.h"

#include "audio/TranscriptionText.h"

namespace ondral {

namespace {

// Counts with graphemeCount, the same measure the over-limit checks use, so the counter and the
// error colour always agree. Example: a text counted as 12 against a limit of 30 gives `12/30
// characters`, and at 35 it reads `35/30 characters`.
QString counter(const QString& text, qint64 limit)
{
    return QStringLiteral("%1/%2 characters").arg(graphemeCount(text)).arg(limit);
}

}  // namespace

const QList<PresetExample>& presetExamples()
{
    // These function-local statics are built on the first call and live for the rest of the
    // program. Callers only ever get references to them.
    static const QList<PresetExample> examples{
        {QStringLiteral("Code Review"),
         QStringLiteral("Format as constructive code review feedback. Be specific, actionable, and kind."),
         QStringLiteral("Format this as constructive code review feedback. Be specific, actionable, and kind. "
                        "Focus on improvements, not criticisms.")},
        {QStringLiteral("Blog Outline"),
         QStringLiteral("Create a blog post outline with headline, 3-5 sections, key points, and conclusion."),
         QStringLiteral("Convert this into a blog post outline with:\n- Catchy headline\n- 3-5 main sections\n"
                        "- Key points under each section\n- Conclusion")},
    };
    return examples;
}

const QStringList& presetIconSymbols()
{
    static const QStringList symbols{
        QStringLiteral("star"),
        QStringLiteral("star.fill"),
        QStringLiteral("checkmark.circle"),
        QStringLiteral("checkmark.circle.fill"),
        QStringLiteral("doc.text"),
        QStringLiteral("doc.text.fill"),
        QStringLiteral("envelope"),
        QStringLiteral("envelope.fill"),
        QStringLiteral("person.3"),
        QStringLiteral("person.3.fill"),
        QStringLiteral("bubble.left.and.bubble.right"),
        QStringLiteral("bubble.left.and.bubble.right.fill"),
        QStringLiteral("book"),
        QStringLiteral("book.fill"),
        QStringLiteral("pencil"),
        QStringLiteral("pencil.circle"),
        QStringLiteral("text.alignleft"),
        QStringLiteral("text.aligncenter"),
        QStringLiteral("magnifyingglass"),
        QStringLiteral("magnifyingglass.circle"),
        QStringLiteral("lightbulb"),
        QStringLiteral("lightbulb.fill"),
        QStringLiteral("sparkles"),
        QStringLiteral("wand.and.stars"),
        QStringLiteral("mic"),
        QStringLiteral("mic.fill"),
        QStringLiteral("message"),
        QStringLiteral("message.fill"),
        QStringLiteral("square.and.pencil"),
        QStringLiteral("folder"),
        QStringLiteral("folder.fill"),
        QStringLiteral("tag"),
        QStringLiteral("flag"),
        QStringLiteral("flag.fill"),
        QStringLiteral("bookmark"),
        QStringLiteral("bookmark.fill"),
    };
    return symbols;
}

QString presetDeletionMessage(const QString& name)
{
    return QStringLiteral("Are you sure you want to delete \"%1\"? This action cannot be undone.").arg(name);
}

CustomPreset duplicateOf(const CustomPreset& source, const QDateTime& now, const QUuid& id)
{
    // Starts from a full copy, so every field not reset below is carried over unchanged.
    CustomPreset copy = source;
    copy.id = id;
    copy.name = source.name + QStringLiteral(" Copy");
    copy.createdAt = now;
    copy.lastUsedAt = std::nullopt;
    copy.isCloudProcessingRequired = true;
    return copy;
}

CustomPresetDraft::CustomPresetDraft(std::optional<CustomPreset> editing)
    : icon(QString::fromLatin1(kDefaultIcon)), editing_(std::move(editing))
{
    // The default icon is set first and replaced only when editing. An absent description becomes
    // an empty text, which build turns back into no description.
    if (editing_) {
        name = editing_->name;
        icon = editing_->icon;
        description = editing_->description.value_or(QString());
        instructions = editing_->instructions;
    }
}

bool CustomPresetDraft::isValid() const
{
    // Derived from invalidReason, so the two checks cannot disagree.
    return invalidReason().isEmpty();
}

QString CustomPresetDraft::invalidReason() const
{
    // The checks run in the form's order, and the first failure wins. Example: an empty name
    // together with instructions of 600 graphemes reports only the missing name.
    if (name.isEmpty())
        return QStringLiteral("Give the preset a name.");
    if (isNameOverLimit())
        return QStringLiteral("The name is longer than %1 characters.").arg(kNameLimit);
    if (isDescriptionOverLimit())
        return QStringLiteral("The description is longer than %1 characters.").arg(kDescriptionLimit);
    if (instructions.isEmpty())
        return QStringLiteral("Write the instructions.");
    if (isInstructionsOverLimit())
        return QStringLiteral("The instructions are longer than %1 characters.").arg(kInstructionsLimit);
    return {};
}

bool CustomPresetDraft::hasChanges() const
{
    // The baseline is a fresh draft built from the same preset, so it applies the same defaults
    // the editor started with (default icon, empty description). A new draft whose only change is
    // its icon therefore counts as changed.
    const CustomPresetDraft start(editing_);
    return name != start.name || icon != start.icon || description != start.description ||
           instructions != start.instructions;
}

bool CustomPresetDraft::isNameOverLimit() const
{
    // A text exactly at the limit is allowed; for example, a name of 30 graphemes is not over.
    return graphemeCount(name) > kNameLimit;
}

bool CustomPresetDraft::isDescriptionOverLimit() const
{
    return graphemeCount(description) > kDescriptionLimit;
}

bool CustomPresetDraft::isInstructionsOverLimit() const
{
    return graphemeCount(instructions) > kInstructionsLimit;
}

QString CustomPresetDraft::nameCounter() const
{
    return counter(name, kNameLimit);
}

QString CustomPresetDraft::descriptionCounter() const
{
    return counter(description, kDescriptionLimit);
}

QString CustomPresetDraft::instructionsCounter() const
{
    return counter(instructions, kInstructionsLimit);
}

void CustomPresetDraft::use(const PresetExample& example)
{
    instructions = example.instructions;
}

CustomPreset CustomPresetDraft::build(const QDateTime& now, const QUuid& newId) const
{
    CustomPreset preset;
    // Keeping the edited preset's id lets a save replace that preset instead of adding another.
    // newId is used only for a new preset.
    preset.id = editing_ ? editing_->id : newId;
    preset.name = name;
    preset.icon = icon;
    // An empty description leaves the optional field unset.
    if (!description.isEmpty())
        preset.description = description;
    preset.instructions = instructions;
    preset.createdAt = editing_ ? editing_->createdAt : now;
    // Cleared even when editing, so the edited preset's last use is not carried over.
    preset.lastUsedAt = std::nullopt;
    preset.isCloudProcessingRequired = true;
    return preset;
}

}  // namespace ondral
