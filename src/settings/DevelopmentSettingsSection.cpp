/*
 * Shows the debug-mode toggle and two buttons. Each button opens its own confirmation, and a
 * QPointer keeps at most one box per button open. Both confirmed actions clear the
 * onboarding-completed flag; showOnboardingNow additionally posts a request to open the onboarding
 * window on a later turn of the event loop.
 */
#include "settings/DevelopmentSettingsSection.h"

#include "settings/SectionBindings.h"

#include "core/AppNotifications.h"
#include "platform/NotificationCenter.h"

#include "SettingsKitUI/SettingsRows.h"

namespace ondral {

namespace {

// Builds a plain button at the scale of the other settings row buttons, with the given object
// name.
PlainButton* rowButton(const QString& text, const char* name)
{
    auto* button = new PlainButton(text);
    button->setObjectName(QLatin1String(name));
    button->setDisplayScale(0.8);
    return button;
}

}  // namespace

DevelopmentSettingsSection::DevelopmentSettingsSection(AppSettings& settings, platform::NotificationCenter& notifications,
                                                       QWidget* parent)
    : SectionPage(QStringLiteral("DevelopmentSettingsSection"), parent), settings_(settings), notifications_(notifications)
{
    showOnboarding_ = rowButton(QStringLiteral("Show Onboarding"), "showOnboarding");
    resetOnboarding_ = rowButton(QStringLiteral("Reset"), "resetOnboarding");
    addGroup(QStringLiteral("Development Tools"),
             {settingsToggle(QStringLiteral("debugMode"), QStringLiteral("Enable Debug Mode"),
                             QStringLiteral("Show additional debugging information"),
                             settingBinding(settings, &AppSettings::debugMode, &AppSettings::setDebugMode)),
              new SettingsKitUI::SettingsRow(QStringLiteral("Show Onboarding"), QStringLiteral("Show the onboarding flow again"),
                                             showOnboarding_),
              new SettingsKitUI::SettingsRow(QStringLiteral("Reset Onboarding"),
                                             QStringLiteral("Clear onboarding completion status for next launch"),
                                             resetOnboarding_)});

    connect(showOnboarding_, &QAbstractButton::clicked, this, [this] {
        // While the pointer still holds an open box, another click does nothing. Once the box is
        // destroyed, the QPointer becomes null and a new box can open.
        if (!showConfirmation_)
            showConfirmation_ = openConfirmation(
                this,
                {QStringLiteral("Show Onboarding?"),
                 QStringLiteral("This will reset the onboarding completion state and show the onboarding flow immediately."),
                 QStringLiteral("Show Onboarding"), false},
                [this] { showOnboardingNow(); });
    });
    connect(resetOnboarding_, &QAbstractButton::clicked, this, [this] {
        // Guarded the same way as the show button, with its own pointer, so both boxes can be open
        // at once.
        if (!resetConfirmation_)
            resetConfirmation_ = openConfirmation(
                this,
                {QStringLiteral("Reset Onboarding?"),
                 QStringLiteral("This will clear the onboarding completion status. The onboarding flow will show when "
                                "you next launch the app."),
                 QStringLiteral("Reset"), true},
                [this] { resetOnboarding(); });
    });
}

void DevelopmentSettingsSection::showOnboardingNow()
{
    // The flag is cleared before the request is queued, so it is already false when the
    // notification goes out.
    settings_.setOnboardingCompleted(false);
    // Posted once the current action has returned; the centre outlives the page.
    platform::NotificationCenter& notifications = notifications_;
    // With the centre as the context object, Qt drops the queued call if the centre is destroyed
    // before it runs.
    QMetaObject::invokeMethod(
        &notifications, [&notifications] { notifications.post(QString::fromLatin1(notifications::openOnboardingWindow)); },
        Qt::QueuedConnection);
}

void DevelopmentSettingsSection::resetOnboarding()
{
    // Clears the flag only; nothing is posted, so nothing changes until the next launch.
    settings_.setOnboardingCompleted(false);
}

}  // namespace ondral
