#include "onboarding/PresetsStepModel.h"

#include "dictation/PresetManager.h"

namespace ondral {

PresetIntroduction introduction(TranscriptionPreset preset)
{
    const QString sentence = QStringLiteral("Let's schedule a meeting for next Tuesday to discuss the project updates.");
    QString example;
    switch (preset) {
    case TranscriptionPreset::Raw:
        example = QStringLiteral("lets schedule a meeting for next tuesday to discuss the project updates");
        break;
    case TranscriptionPreset::Grammar:
        example = sentence;
        break;
    case TranscriptionPreset::Email:
        example = QStringLiteral("Hi Team,\n\n") + sentence + QStringLiteral("\n\nBest regards");
        break;
    case TranscriptionPreset::Meeting:
        example = QStringLiteral("Action Items:\n• Schedule meeting for next Tuesday\n• Discuss project updates");
        break;
    }
    return {displayName(preset), icon(preset), description(preset), example, requiresCloudProcessing(preset)};
}

PresetsStepModel::PresetsStepModel(PresetManager& presets, QObject* parent)
    : QObject(parent), presets_(presets), selectedPreset_(presets.selectedPreset())
{
    connect(&presets_, &PresetManager::selectedPresetChanged, this, [this] {
        const TranscriptionPreset selected = presets_.selectedPreset();
        if (std::exchange(selectedPreset_, selected) != selected)
            emit selectedPresetChanged(selected);
    });
}

void PresetsStepModel::select(TranscriptionPreset preset)
{
    // Also clears a custom preset chosen before: the card is what applies.
    presets_.selectPreset(preset);
}

void PresetsStepModel::setHovered(std::optional<TranscriptionPreset> preset)
{
    if (std::exchange(hoveredPreset_, preset) != preset)
        emit hoveredPresetChanged();
}

}  // namespace ondral
