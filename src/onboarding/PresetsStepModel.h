#pragma once

#include "dictation/TranscriptionPreset.h"

#include <QObject>
#include <QString>

#include <optional>

namespace ondral {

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
// most one under the pointer. The selection only shows what each preset
// does: it starts at Correct Grammar each time the step is built and
// changes no setting, so no text goes to the cloud before the user turns
// a preset on in Settings. Main thread only.
class PresetsStepModel : public QObject {
    Q_OBJECT
public:
    explicit PresetsStepModel(QObject* parent = nullptr);

    TranscriptionPreset selectedPreset() const { return selectedPreset_; }
    std::optional<TranscriptionPreset> hoveredPreset() const { return hoveredPreset_; }

    void select(TranscriptionPreset preset);
    void setHovered(std::optional<TranscriptionPreset> preset);

signals:
    void selectedPresetChanged(ondral::TranscriptionPreset preset);
    void hoveredPresetChanged();

private:
    TranscriptionPreset selectedPreset_ = TranscriptionPreset::Grammar;
    std::optional<TranscriptionPreset> hoveredPreset_;
};

}  // namespace ondral
