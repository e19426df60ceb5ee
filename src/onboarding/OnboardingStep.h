#pragma once

#include <QString>

#include <array>
#include <optional>

namespace ondral {

// The steps of the first-run flow, in the order they are shown. The raw
// values live only in memory: every new process starts the flow at Welcome.
enum class OnboardingStep {
    Welcome = 0,
    MicrophonePermissions = 1,
    Permissions = 2,
    Shortcuts = 3,
    Presets = 4,
    Completion = 5,
};

int rawValue(OnboardingStep step);
// No step for any value outside 0...5.
std::optional<OnboardingStep> onboardingStepFromRawValue(int raw);
const std::array<OnboardingStep, 6>& allOnboardingSteps();
// The step's name in logs and object names ("welcome", "microphonePermissions", ...).
QString name(OnboardingStep step);

}  // namespace ondral
