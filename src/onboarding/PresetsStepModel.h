#pragma once

#include "dictation/TranscriptionPreset.h"

#include <QObject>
#include <QString>

#include <optional>

namespace ondral {

class PresetManager;

// How the presets step presents a built-in preset: the same sentence as
// dictated and after the preset.
struct PresetIntroduction {
    QString title;
    QString symbol;
    QString description;
    QString example;
    bool usesCloud = false;
};
PresetIntroduction introduction(TranscriptionPreset preset);

// The presets step: the four built-in presets as cards, one selected and at
// most one under the pointer. It opens on the built-in preset that applies
// now, or on Correct Grammar when none does (None, or a custom preset). A
// card the user picks becomes the application's preset, as on the Presets
// page of the settings; passing the step by without a pick changes nothing.
// A preset chosen elsewhere meanwhile shows here too. Main thread only.
class PresetsStepModel : public QObject {
    Q_OBJECT
public:
    explicit PresetsStepModel(PresetManager& presets, QObject* parent = nullptr);

    TranscriptionPreset selectedPreset() const { return selectedPreset_; }
    std::optional<TranscriptionPreset> hoveredPreset() const { return hoveredPreset_; }

    // A card picked: shown, and made the application's preset.
    void select(TranscriptionPreset preset);
    void setHovered(std::optional<TranscriptionPreset> preset);

signals:
    void selectedPresetChanged(ondral::TranscriptionPreset preset);
    void hoveredPresetChanged();

private:
    void show(TranscriptionPreset preset);
    void followPresets();

    PresetManager& presets_;
    TranscriptionPreset selectedPreset_;
    std::optional<TranscriptionPreset> hoveredPreset_;
};

}  // namespace ondral
