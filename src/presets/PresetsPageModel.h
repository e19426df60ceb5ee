#pragma once

#include "dictation/PresetManager.h"
#include "presets/PresetEditorTarget.h"

#include <QObject>
#include <QUuid>

#include <optional>

namespace ondral::platform {
class Clock;
}

namespace ondral {

// The state and the operations of the Presets settings page, over the preset
// manager that keeps the presets and the active one. The page itself keeps
// only view state: the custom preset picked in the list (a double click
// picks it as the target of "Delete") and the preset the editor opens with.
// Custom presets are addressed by id and read from the manager's list when
// used, so a preset changed or deleted elsewhere is never acted on from a
// stale copy. Confined to the main thread.
class PresetsPageModel : public QObject {
    Q_OBJECT
public:
    PresetsPageModel(PresetManager& manager, const platform::Clock& clock, QObject* parent = nullptr);

    PresetManager& manager() const { return manager_; }
    const platform::Clock& clock() const { return clock_; }

    // A built-in preset is marked only while no custom preset is active.
    bool isActive(TranscriptionPreset preset) const;
    bool isActive(const QUuid& id) const;
    // The list selection (not the active preset).
    bool isSelected(const QUuid& id) const;
    std::optional<QUuid> selectedPreset() const { return selected_; }
    // The stored preset the list selection names: the target of "Delete".
    std::optional<CustomPreset> presetToDelete() const;
    // The preset the editor was last opened on; none when it creates one.
    const std::optional<CustomPreset>& editingPreset() const { return editing_.preset(); }

    // Adding and duplicating stop at the manager's limit, and say so by
    // disabling their buttons.
    bool canAddPreset() const;
    // "3/20"
    QString counterText() const;
    // The confirmation's text for presetToDelete(); empty without one.
    QString deleteConfirmationMessage() const;

    // A card: makes the built-in preset active (and no custom preset).
    void selectBuiltIn(TranscriptionPreset preset);
    // A single click on a row: makes that custom preset active.
    void tap(const QUuid& id);
    // A double click on a row: picks it in the list, for "Delete".
    void select(const QUuid& id);
    // "Add Preset": opens the editor on a new preset.
    void beginCreate();
    // A row's pencil: opens the editor on that preset.
    void beginEdit(const QUuid& id);
    // What the editor hands back: replaces the edited preset, or adds a new one.
    void save(const CustomPreset& preset);
    // A row's duplicate button: appends a copy (see duplicateOf()).
    void duplicate(const QUuid& id);
    // The confirmed "Delete": removes presetToDelete() and clears the list selection.
    void confirmDelete();

signals:
    // The list selection or the editing preset changed.
    void viewStateChanged();
    // The editor should open on editingPreset().
    void editorRequested();

private:
    void setSelected(std::optional<QUuid> id);

    PresetManager& manager_;
    const platform::Clock& clock_;
    std::optional<QUuid> selected_;
    PresetEditorTarget editing_;
};

}  // namespace ondral
