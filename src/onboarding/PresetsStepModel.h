#pragma once

#include "dictation/TranscriptionPreset.h"

#include <QObject>
#include <QString>

#include <optional>

namespace ondral {

class PresetManager;

// How the presets step presents a preset: for a built-in one, the same
// sentence as dictated and after the preset.
struct PresetIntroduction {
    QString title;
    QString symbol;
    QString description;
    QString example;  // empty for a custom preset
    bool usesCloud = false;
};
PresetIntroduction introduction(TranscriptionPreset preset);

// The presets step: the four built-in presets as cards, the one active
// chosen and at most one under the pointer. What it shows as chosen is the
// application's preset, read from the preset manager: None on a fresh
// installation, no card while a custom preset is active. A card the user
// picks becomes the application's preset, as on the Presets page of the
// settings; passing the step by without a pick changes nothing. Main thread
// only.
class PresetsStepModel : public QObject {
    Q_OBJECT
public:
    explicit PresetsStepModel(PresetManager& presets, QObject* parent = nullptr);

    // The built-in preset active; none while a custom preset is.
    std::optional<TranscriptionPreset> selectedPreset() const;
    // What the detail card shows: the active preset, built-in or custom.
    PresetIntroduction activeIntroduction() const;
    std::optional<TranscriptionPreset> hoveredPreset() const { return hoveredPreset_; }

    // A card picked: made the application's preset.
    void select(TranscriptionPreset preset);
    void setHovered(std::optional<TranscriptionPreset> preset);

signals:
    // The active preset changed, here or elsewhere (the tray menu).
    void selectedPresetChanged();
    void hoveredPresetChanged();

private:
    PresetManager& presets_;
    std::optional<TranscriptionPreset> hoveredPreset_;
};

}  // namespace ondral
