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
// most one under the pointer. The selection is the application's preset:
// the step starts at the preset manager's built-in selection, and choosing a
// card selects that preset in the manager. Main thread only.
class PresetsStepModel : public QObject {
    Q_OBJECT
public:
    explicit PresetsStepModel(PresetManager& presets, QObject* parent = nullptr);

    TranscriptionPreset selectedPreset() const { return selectedPreset_; }
    std::optional<TranscriptionPreset> hoveredPreset() const { return hoveredPreset_; }

    void select(TranscriptionPreset preset);
    void setHovered(std::optional<TranscriptionPreset> preset);

signals:
    void selectedPresetChanged(ondral::TranscriptionPreset preset);
    void hoveredPresetChanged();

private:
    PresetManager& presets_;
    TranscriptionPreset selectedPreset_;
    std::optional<TranscriptionPreset> hoveredPreset_;
};

}  // namespace ondral
