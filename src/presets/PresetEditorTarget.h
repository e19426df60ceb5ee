#pragma once

#include "dictation/CustomPreset.h"

#include <QUuid>

#include <optional>

namespace ondral {

class PresetManager;

// The preset the editor was last opened on (none when it creates one), and
// where the editor's result goes: a new preset is added, an edited one
// replaces the stored preset with its id. Kept after the editor closes until
// the next create or edit.
class PresetEditorTarget {
public:
    const std::optional<CustomPreset>& preset() const { return preset_; }

    void create() { preset_ = std::nullopt; }
    // Targets the stored preset with `id`; false (and nothing changes) when there is none.
    bool edit(const PresetManager& manager, const QUuid& id);
    // Adds or replaces `result` through the manager, which keeps its limit.
    void save(PresetManager& manager, const CustomPreset& result) const;

private:
    std::optional<CustomPreset> preset_;
};

}  // namespace ondral
