/*
 * Translates the Presets page's gestures into PresetManager calls and keeps two pieces of view
 * state: the list selection and a PresetEditorTarget. Each operation looks the id up in the
 * manager first and does nothing for an id the manager no longer stores. viewStateChanged reports
 * selection and editor changes, and editorRequested asks the view to open the editor.
 */
#include "presets/PresetsPageModel.h"

#include "platform/Clock.h"
#include "presets/CustomPresetDraft.h"

namespace ondral {

PresetsPageModel::PresetsPageModel(PresetManager& manager, const platform::Clock& clock, QObject* parent)
    : QObject(parent), manager_(manager), clock_(clock)
{
    // A picked preset that leaves the list (deleted here or elsewhere) is no
    // longer picked, so "Delete" never points at a preset that is gone.
    connect(&manager_, &PresetManager::customPresetsChanged, this, [this] {
        // Runs on every change of the list, including deletions made by confirmDelete, other views
        // or other code.
        if (selected_ && !manager_.customPreset(*selected_))
            setSelected(std::nullopt);
    });
}

void PresetsPageModel::setSelected(std::optional<QUuid> id)
{
    // Emits only on a real change, so repeated picks of one row cause no repaint.
    if (selected_ != id) {
        selected_ = id;
        emit viewStateChanged();
    }
}

bool PresetsPageModel::isActive(TranscriptionPreset preset) const
{
    return !manager_.selectedCustomPreset() && manager_.selectedPreset() == preset;
}

bool PresetsPageModel::isActive(const QUuid& id) const
{
    const OptionalCustomPreset& active = manager_.selectedCustomPreset();
    return active && active->id == id;
}

bool PresetsPageModel::isSelected(const QUuid& id) const
{
    return selected_ == id;
}

std::optional<CustomPreset> PresetsPageModel::presetToDelete() const
{
    return selected_ ? manager_.customPreset(*selected_) : std::nullopt;
}

bool PresetsPageModel::canAddPreset() const
{
    return manager_.customPresets().size() < PresetManager::kMaxCustomPresets;
}

QString PresetsPageModel::counterText() const
{
    // With 3 stored presets this gives "3/" followed by the manager's limit.
    return QStringLiteral("%1/%2").arg(manager_.customPresets().size()).arg(PresetManager::kMaxCustomPresets);
}

QString PresetsPageModel::deleteConfirmationMessage() const
{
    const std::optional<CustomPreset> target = presetToDelete();
    return target ? presetDeletionMessage(target->name) : QString();
}

void PresetsPageModel::selectBuiltIn(TranscriptionPreset preset)
{
    manager_.selectPreset(preset);
}

void PresetsPageModel::tap(const QUuid& id)
{
    if (const std::optional<CustomPreset> preset = manager_.customPreset(id))
        manager_.selectCustomPreset(*preset);
}

void PresetsPageModel::select(const QUuid& id)
{
    if (manager_.customPreset(id))
        setSelected(id);
}

void PresetsPageModel::beginCreate()
{
    editing_.create();
    emit viewStateChanged();
    emit editorRequested();
}

void PresetsPageModel::beginEdit(const QUuid& id)
{
    if (editing_.edit(manager_, id)) {
        emit viewStateChanged();
        emit editorRequested();
    }
}

void PresetsPageModel::save(const CustomPreset& preset)
{
    editing_.save(manager_, preset);
}

void PresetsPageModel::duplicate(const QUuid& id)
{
    // The source is read fresh from the manager, and nothing is added once the limit is reached.
    if (const std::optional<CustomPreset> source = manager_.customPreset(id); source && canAddPreset())
        manager_.addCustomPreset(duplicateOf(*source, clock_.now()));
}

void PresetsPageModel::confirmDelete()
{
    if (const std::optional<CustomPreset> target = presetToDelete()) {
        // Clearing first means the list-change handler above finds nothing to clear when the
        // deletion lands.
        setSelected(std::nullopt);
        manager_.deleteCustomPreset(target->id);
    }
}

}  // namespace ondral
