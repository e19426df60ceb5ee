/*
 * Holds the editor's target: edit copies the manager's stored preset or returns false for an
 * unknown id, and save updates when a preset is held and otherwise adds.
 */
#include "presets/PresetEditorTarget.h"

#include "dictation/PresetManager.h"

namespace ondral {

bool PresetEditorTarget::edit(const PresetManager& manager, const QUuid& id)
{
    std::optional<CustomPreset> stored = manager.customPreset(id);
    if (!stored)
        return false;
    preset_ = std::move(stored);
    return true;
}

void PresetEditorTarget::save(PresetManager& manager, const CustomPreset& result) const
{
    if (preset_)
        manager.updateCustomPreset(result);
    else
        manager.addCustomPreset(result);
}

}  // namespace ondral
