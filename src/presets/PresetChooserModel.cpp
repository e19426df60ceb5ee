/*
 * Keeps the chooser's view of the selection in two bindings and routes every change to the preset
 * manager. Choosing writes the bindings first and then calls the manager, and editing goes through
 * a PresetEditorTarget. Outcomes are reported by signals: selectionChanged follows any change
 * either binding reports, and dismissRequested and editorRequested tell the host what to show.
 */
#include "presets/PresetChooserModel.h"

namespace ondral {

using SettingsKitUI::Binding;

PresetChooserModel::PresetChooserModel(PresetManager& manager, Binding<TranscriptionPreset> selectedPreset,
                                       Binding<OptionalCustomPreset> selectedCustomPreset, QObject* parent)
    : QObject(parent), manager_(manager), selectedPreset_(std::move(selectedPreset)),
      selectedCustomPreset_(std::move(selectedCustomPreset))
{
    // Both bindings feed one signal, so the host repaints the marks whichever half of the
    // selection moves.
    selectedPreset_.observe(this, [this] { emit selectionChanged(); });
    selectedCustomPreset_.observe(this, [this] { emit selectionChanged(); });
}

// Binds to the manager's own getter, setter and change signal for each half, so this chooser shows
// and writes the manager's selection.
PresetChooserModel::PresetChooserModel(PresetManager& manager, QObject* parent)
    : PresetChooserModel(
          manager,
          Binding<TranscriptionPreset>::of(manager, &PresetManager::selectedPreset, &PresetManager::setSelectedPreset,
                                           &PresetManager::selectedPresetChanged),
          Binding<OptionalCustomPreset>::of(manager, &PresetManager::selectedCustomPreset,
                                            &PresetManager::setSelectedCustomPreset,
                                            &PresetManager::selectedCustomPresetChanged),
          parent)
{
}

bool PresetChooserModel::isSelected(TranscriptionPreset preset) const
{
    // A matching built-in preset stays unmarked while any custom preset is selected.
    return !selectedCustomPreset_.value() && selectedPreset_.value() == preset;
}

bool PresetChooserModel::isSelected(const QUuid& id) const
{
    const OptionalCustomPreset selected = selectedCustomPreset_.value();
    return selected && selected->id == id;
}

bool PresetChooserModel::canCreate() const
{
    return manager_.customPresets().size() < PresetManager::kMaxCustomPresets;
}

void PresetChooserModel::choose(TranscriptionPreset preset)
{
    selectedPreset_.setValue(preset);
    // Clearing the custom half is what lets isSelected mark the built-in row.
    selectedCustomPreset_.setValue(std::nullopt);
    manager_.selectPreset(preset);
    emit dismissRequested();
}

void PresetChooserModel::choose(const QUuid& id)
{
    const std::optional<CustomPreset> preset = manager_.customPreset(id);
    // An id missing from the manager leaves the selection unchanged and the chooser open;
    // otherwise the binding gets the manager's current copy.
    if (!preset)
        return;
    selectedCustomPreset_.setValue(preset);
    manager_.selectCustomPreset(*preset);
    emit dismissRequested();
}

void PresetChooserModel::beginCreate()
{
    editing_.create();
    emit editorRequested();
}

void PresetChooserModel::beginEdit(const QUuid& id)
{
    // Only an id the manager still stores opens the editor.
    if (editing_.edit(manager_, id))
        emit editorRequested();
}

void PresetChooserModel::save(const CustomPreset& preset)
{
    editing_.save(manager_, preset);
}

void PresetChooserModel::remove(const QUuid& id)
{
    manager_.deleteCustomPreset(id);
}

void PresetChooserModel::close()
{
    emit dismissRequested();
}

}  // namespace ondral
