#pragma once

#include "app/ShellWindows.h"
#include "onboarding/OnboardingView.h"

namespace ondral {

// The first-run flow's window, as the shell shows it: one at a time, raised
// when it is open already.
class OnboardingWindowPresenter final : public OnboardingPresenter {
public:
    OnboardingWindowPresenter(OnboardingViewModel& model, OnboardingServices services) : window_(model, std::move(services))
    {
    }

    void present() override { window_.present(); }
    bool isOpen() const { return window_.window() != nullptr; }
    OnboardingWindow& window() { return window_; }

private:
    OnboardingWindow window_;
};

}  // namespace ondral
