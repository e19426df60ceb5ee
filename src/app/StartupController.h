#pragma once

#include <QObject>

#include <chrono>

namespace ondral::platform {
class NotificationCenter;
class Scheduler;
class SharedApplication;
}  // namespace ondral::platform

namespace ondral {

class AppInitializer;
class AppModel;
class OnboardingPresenter;
class ShellController;

// Runs the start-up sequence once the event loop runs, then applies the
// activation policy or, on a first run, shows the onboarding window; shows it
// also whenever "openOnboardingWindow" is posted, and applies the policy
// whenever "menuBarVisibilityChanged" is. Main thread only.
class StartupController : public QObject {
    Q_OBJECT
public:
    struct Services {
        platform::NotificationCenter& notifications;
        platform::Scheduler& scheduler;
        platform::SharedApplication& application;
    };

    static constexpr std::chrono::milliseconds kOnboardingDelay{500};

    // `onboarding` null: no onboarding window exists to show.
    StartupController(AppModel& model, AppInitializer& initializer, ShellController& shell, Services services,
                      OnboardingPresenter* onboarding, QObject* parent = nullptr);

    // Observes the two notifications and starts the sequence on the next turn of the event loop.
    void start();

private:
    void runStartup();
    void presentOnboarding();

    AppModel& model_;
    AppInitializer& initializer_;
    ShellController& shell_;
    Services services_;
    OnboardingPresenter* onboarding_;
};

}  // namespace ondral
