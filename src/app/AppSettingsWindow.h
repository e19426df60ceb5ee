#pragma once

#include "app/ShellWindows.h"
#include "settings/SettingsReset.h"
#include "settings/SettingsSectionBuilder.h"
#include "settings/SettingsView.h"

namespace ondral {

class AppModel;
class UpdateManager;

// The settings window as the shell opens it: the section builder over the
// model's services, with the pages of the other subsystems put in, and the
// application's one settings window.
class AppSettingsWindow final : public SettingsWindowPresenter {
public:
    struct Services {
        platform::NotificationCenter& notifications;
        platform::Scheduler& scheduler;
        platform::URLOpener& urls;
        AboutInfo about;
        UpdateManager* updates = nullptr;  // without one, the Updates page stays empty
    };

    AppSettingsWindow(AppModel& model, Services services);

    void show(const QString& section = {}) override { controller_.show(section); }

    SettingsWindowController& controller() { return controller_; }

private:
    SettingsReset reset_;
    SettingsSectionBuilder builder_;
    SettingsWindowController controller_;
};

}  // namespace ondral
