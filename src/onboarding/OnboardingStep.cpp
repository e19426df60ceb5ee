/*
 * Converts onboarding steps to and from their integer values, lists them in display order and
 * names them.
 */
#include "onboarding/OnboardingStep.h"

namespace ondral {

int rawValue(OnboardingStep step)
{
    return static_cast<int>(step);
}

std::optional<OnboardingStep> onboardingStepFromRawValue(int raw)
{
    // The first and last steps serve as bounds, which holds because the values 0 to 5 have no
    // gaps: 6 or -1 give no step.
    if (raw < rawValue(OnboardingStep::Welcome) || raw > rawValue(OnboardingStep::Completion))
        return std::nullopt;
    return static_cast<OnboardingStep>(raw);
}

const std::array<OnboardingStep, 6>& allOnboardingSteps()
{
    static const std::array<OnboardingStep, 6> steps{OnboardingStep::Welcome,   OnboardingStep::MicrophonePermissions,
                                                     OnboardingStep::Permissions, OnboardingStep::Shortcuts,
                                                     OnboardingStep::Presets,   OnboardingStep::Completion};
    return steps;
}

QString name(OnboardingStep step)
{
    switch (step) {
    case OnboardingStep::Welcome:
        return QStringLiteral("welcome");
    case OnboardingStep::MicrophonePermissions:
        return QStringLiteral("microphonePermissions");
    case OnboardingStep::Permissions:
        return QStringLiteral("permissions");
    case OnboardingStep::Shortcuts:
        return QStringLiteral("shortcuts");
    case OnboardingStep::Presets:
        return QStringLiteral("presets");
    case OnboardingStep::Completion:
        return QStringLiteral("completion");
    }
    // Reached only by a value cast from an integer that no step has; it then gives an empty name.
    return {};
}

}  // namespace ondral
