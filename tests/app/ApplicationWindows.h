/*
 * A gtest fixture for tests of the application's windows. Each test gets fresh fake services, and
 * the model, settings window, update manager and onboarding services are built over them. Members
 * are built in declaration order, so each takes references only to those declared above it: the
 * model to services, the settings window to model, urls and toasts, and the update manager to
 * services and userNotifications. Animations are off while the fixture lives. The two static
 * helpers find a visible window of a given type and close and delete one without an event loop.
 */
#pragma once

// The application's windows over fakes: the settings window with every page,
// the update manager with a scripted updater, and what opens the onboarding.

#include "app/AppSettingsWindow.h"
#include "app/OnboardingWindows.h"
#include "app/SettingsWindowStyle.h"

#include "app/AppFixture.h"
#include "update/UpdateFixture.h"

#include "SettingsKitUI/Motion.h"
#include "platform/fake/FakeFloatingPanels.h"
#include "platform/fake/RecordingSystemSettings.h"

#include <QApplication>
#include <QWidget>

namespace ondral::test {

class ApplicationWindows : public ::testing::Test {
protected:
    // Animations are turned off for every test of this fixture and on again in the destructor, so
    // tests run after it see them as by default.
    ApplicationWindows() { SettingsKitUI::setAnimationsEnabled(false); }
    ~ApplicationWindows() override { SettingsKitUI::setAnimationsEnabled(true); }

    // The shown top-level widget of type W, if any.
    template <typename W>
    static W* shownWindow()
    {
        // qobject_cast yields null for a window of another type and hidden windows are passed
        // over, so the first visible W found is returned, or null if there is none.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<W*>(window); found && found->isVisible())
                return found;
        }
        return nullptr;
    }

    static void closeAndDelete(QWidget* window)
    {
        window->close();
        // Runs the deferred deletes already posted, so a window that deletes itself when closed is
        // gone before the caller's next line, with no event loop turned.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    FakeServices services;
    AppModel model{services};
    platform::fake::RecordingURLOpener urls;
    ToastManager toasts;
    // The empty braces and the nullptr leave two of the settings window's services default or
    // null; the rest are the fixture's own fakes.
    AppSettingsWindow settingsWindow{model, {services.notifications, services.scheduler, urls, {}, nullptr, toasts}};
    SettingsWindowStyle style;
    platform::fake::RecordingUserNotificationCenter userNotifications;
    update::ScriptedUpdaters updaters;
    // The updater factory comes from `updaters`, so a test scripts what each updater built here
    // answers.
    UpdateManager updates{{services.appSettings, userNotifications, services.scheduler, services.clock},
                          update::testFeed(),
                          {QStringLiteral("1.4.0"), QStringLiteral("57")},
                          updaters.factory(services.defaults)};
    platform::fake::RecordingSystemSettings systemSettings;
    platform::fake::FakeSharedApplication application;
    platform::fake::FakeFloatingPanels desktop;
    // The last two arguments are a callable that always returns true and one that ignores the
    // string it is given.
    const OnboardingServices onboardingServices{systemSettings, services.scheduler, application,
                                                services.notifications, model.presetManager(), desktop,
                                                [] { return true; }, [](const QString&) {}};
};

}  // namespace ondral::test
