#pragma once

#include "settings/SectionPage.h"

#include <QPointer>

namespace ondral {

class AppSettings;

namespace platform {
class NotificationCenter;
}

// The "development" page, which no sidebar row leads to: debug mode, and
// the onboarding shown again now or at the next launch (each confirmed
// first).
class DevelopmentSettingsSection : public SectionPage {
    Q_OBJECT
public:
    DevelopmentSettingsSection(AppSettings& settings, platform::NotificationCenter& notifications,
                               QWidget* parent = nullptr);

    PlainButton* showOnboardingButton() const { return showOnboarding_; }
    PlainButton* resetOnboardingButton() const { return resetOnboarding_; }
    // The confirmations while they are shown, else null.
    QMessageBox* showOnboardingConfirmation() const { return showConfirmation_; }
    QMessageBox* resetOnboardingConfirmation() const { return resetConfirmation_; }

    // The confirmed actions: the completion flag cleared, then (for the
    // first) "openOnboardingWindow" posted on a later turn of the event loop.
    void showOnboardingNow();
    void resetOnboarding();

private:
    AppSettings& settings_;
    platform::NotificationCenter& notifications_;
    PlainButton* showOnboarding_;
    PlainButton* resetOnboarding_;
    QPointer<QMessageBox> showConfirmation_;
    QPointer<QMessageBox> resetConfirmation_;
};

}  // namespace ondral
