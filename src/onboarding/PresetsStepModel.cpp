#include "onboarding/PresetsStepModel.h"

#include "dictation/PresetManager.h"

#include <utility>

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

PresetsStepModel::PresetsStepModel(PresetManager& presets, QObject* parent) : QObject(parent), presets_(presets)
{
    const TranscriptionPreset applied = presets_.builtInPresetToApply();
    selectedPreset_ = applied == TranscriptionPreset::Raw ? TranscriptionPreset::Grammar : applied;
    connect(&presets_, &PresetManager::selectedPresetChanged, this, &PresetsStepModel::followPresets);
    connect(&presets_, &PresetManager::selectedCustomPresetChanged, this, &PresetsStepModel::followPresets);
}

void PresetsStepModel::select(TranscriptionPreset preset)
{
    presets_.selectPreset(preset);
    show(preset);
}

void PresetsStepModel::followPresets()
{
    if (!presets_.selectedCustomPreset())
        show(presets_.selectedPreset());
}

void PresetsStepModel::show(TranscriptionPreset preset)
{
    if (std::exchange(selectedPreset_, preset) != preset)
        emit selectedPresetChanged(preset);
}

void PresetsStepModel::setHovered(std::optional<TranscriptionPreset> preset)
{
    if (std::exchange(hoveredPreset_, preset) != preset)
        emit hoveredPresetChanged();
}

}  // namespace ondral
