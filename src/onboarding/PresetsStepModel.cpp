/*
 * Feeds the onboarding's preset step with the preset to highlight and the card text to show, and
 * passes choices on to PresetManager. Both of the manager's selection signals are forwarded as one
 * selectedPresetChanged. While a custom preset is selected, selectedPreset reports none and
 * activeIntroduction describes that custom preset instead of a built-in sample. The hovered preset
 * is tracked here alone and never reaches the manager.
 */
#include "onboarding/PresetsStepModel.h"

#include "dictation/PresetManager.h"

#include <utility>

namespace ondral {

// The Raw sample drops the capitals and punctuation, Grammar shows the sentence as it is, Email
// wraps it in a greeting and a sign-off, and Meeting turns it into bullet points; the other fields
// come from the preset itself.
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
    connect(&presets_, &PresetManager::selectedPresetChanged, this, &PresetsStepModel::selectedPresetChanged);
    connect(&presets_, &PresetManager::selectedCustomPresetChanged, this, &PresetsStepModel::selectedPresetChanged);
}

std::optional<TranscriptionPreset> PresetsStepModel::selectedPreset() const
{
    if (presets_.selectedCustomPreset())
        return std::nullopt;
    return presets_.selectedPreset();
}

PresetIntroduction PresetsStepModel::activeIntroduction() const
{
    if (const std::optional<TranscriptionPreset> builtIn = selectedPreset())
        return introduction(*builtIn);
    // A custom preset has no sample: its own instructions decide what comes out.
    const CustomPreset& custom = *presets_.selectedCustomPreset();
    return {custom.name, custom.icon,
            QStringLiteral("Your custom preset is active; choose a card to replace it."), QString(),
            custom.isCloudProcessingRequired};
}

void PresetsStepModel::select(TranscriptionPreset preset)
{
    presets_.selectPreset(preset);
}

void PresetsStepModel::setHovered(std::optional<TranscriptionPreset> preset)
{
    // Emits only when the hovered preset really changes; nullopt means nothing is hovered.
    if (std::exchange(hoveredPreset_, preset) != preset)
        emit hoveredPresetChanged();
}

}  // namespace ondral
