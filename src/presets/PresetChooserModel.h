#pragma once

#include "SettingsKitUI/Binding.h"
#include "dictation/PresetManager.h"
#include "presets/PresetEditorTarget.h"

#include <QObject>
#include <QUuid>

#include <optional>

namespace ondral {

// The state and the operations of the compact preset chooser. Its host hands
// it the selection to show (two bindings) and the preset manager, which
// performs every selection, addition, update and deletion. Choosing a preset
// asks the host to close the chooser; creating, editing and deleting leave it
// open. Confined to the main thread.
class PresetChooserModel : public QObject {
    Q_OBJECT
public:
    PresetChooserModel(PresetManager& manager, SettingsKitUI::Binding<TranscriptionPreset> selectedPreset,
                       SettingsKitUI::Binding<OptionalCustomPreset> selectedCustomPreset, QObject* parent = nullptr);
    // The selection of `manager` itself.
    explicit PresetChooserModel(PresetManager& manager, QObject* parent = nullptr);

    PresetManager& manager() const { return manager_; }

    // A built-in row is marked only while no custom preset is selected; a
    // custom row when the selected custom preset has its id.
    bool isSelected(TranscriptionPreset preset) const;
    bool isSelected(const QUuid& id) const;
    // "Create Custom Preset" is offered only below the manager's limit.
    bool canCreate() const;
    // The preset the editor was last opened on; none when it creates one.
    const std::optional<CustomPreset>& editingPreset() const { return editing_.preset(); }

    // Select, through the bindings and the manager, then ask to be closed.
    void choose(TranscriptionPreset preset);
    void choose(const QUuid& id);
    // Open the editor on a new preset or on a stored one.
    void beginCreate();
    void beginEdit(const QUuid& id);
    // What the editor hands back: adds a new preset or replaces the edited one.
    void save(const CustomPreset& preset);
    // A confirmed "Delete" of a row's preset.
    void remove(const QUuid& id);
    // The close button.
    void close();

signals:
    // The selection shown by the bindings changed.
    void selectionChanged();
    // The editor should open on editingPreset().
    void editorRequested();
    // The host should close the chooser.
    void dismissRequested();

private:
    PresetManager& manager_;
    SettingsKitUI::Binding<TranscriptionPreset> selectedPreset_;
    SettingsKitUI::Binding<OptionalCustomPreset> selectedCustomPreset_;
    PresetEditorTarget editing_;
};

}  // namespace ondral
