#pragma once

#include "shortcuts/ShortcutFixture.h"

#include "dictation/PresetManager.h"
#include "onboarding/OnboardingView.h"
#include "onboarding/OnboardingViewModel.h"

#include "platform/fake/FakeFloatingPanels.h"
#include "platform/fake/FakeMicrophoneAccess.h"
#include "platform/fake/FakeSharedApplication.h"
#include "platform/fake/RecordingSystemSettings.h"

#include "SettingsKitUI/Motion.h"

#include "support/QtPrinters.h"

#include <memory>

namespace ondral::test {

// The flow over in-memory settings, a shortcut manager on the in-process
// hot-key service (trusted unless the test says otherwise), a microphone in
// the state the test sets (authorised at the start), recorded settings
// pages, a manual scheduler and a desktop whose activation the test plays.
// Animations are off: every value is at its target at once.
class OnboardingFixture : public ShortcutFixture {
protected:
    void SetUp() override
    {
        ShortcutFixture::SetUp();
        SettingsKitUI::setAnimationsEnabled(false);
    }

    // A model made now, over what the settings hold now.
    OnboardingViewModel& makeModel()
    {
        model = std::make_unique<OnboardingViewModel>(settings, *manager, microphone);
        return *model;
    }

    OnboardingServices services()
    {
        return {systemSettings, scheduler, application, notifications, presets, desktop, [this] { return hasTray; },
                [this](const QString& line) { lines << line; }};
    }

    // Moves the model forward to `step`.
    void goTo(OnboardingStep step)
    {
        while (model->currentStep() != step) {
            model->next();
            model->updateCanProceed();
        }
    }

    platform::fake::FakeMicrophoneAccess microphone;
    platform::fake::RecordingSystemSettings systemSettings;
    platform::fake::FakeSharedApplication application;
    platform::fake::FakeFloatingPanels desktop;
    bool hasTray = true;
    PresetManager presets{defaults, notifications, clock};
    std::unique_ptr<OnboardingViewModel> model;
};

// A custom preset of the user's, "Release notes", that needs the cloud.
inline CustomPreset releaseNotesPreset()
{
    CustomPreset custom;
    custom.id = QUuid::createUuid();
    custom.name = QStringLiteral("Release notes");
    custom.icon = QStringLiteral("star");
    custom.instructions = QStringLiteral("Rewrite as release notes");
    return custom;
}

}  // namespace ondral::test
