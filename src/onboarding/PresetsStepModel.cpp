#include "onboarding/PresetsStepModel.h"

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

PresetsStepModel::PresetsStepModel(QObject* parent) : QObject(parent) {}

void PresetsStepModel::select(TranscriptionPreset preset)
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
