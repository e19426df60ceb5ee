#pragma once

#include "app/ShellWindows.h"
#include "overlay/Toast.h"
#include "settings/SettingsReset.h"
#include "settings/SettingsSectionBuilder.h"
#include "settings/SettingsView.h"

namespace ondral {

class AppModel;
class UpdateManager;

// The settings window as the shell opens it: the section builder over the
// model's services, with the pages of the other subsystems put in, and the
// application's one settings window, with the toasts laid over its content.
class AppSettingsWindow final : public SettingsWindowPresenter {
public:
    struct Services {
        platform::NotificationCenter& notifications;
        platform::Scheduler& scheduler;
        platform::URLOpener& urls;
        AboutInfo about;
        UpdateManager* updates = nullptr;  // without one, the Updates page stays empty
        ToastManager& toasts = ToastManager::shared();
    };

    AppSettingsWindow(AppModel& model, Services services);

    void show(const QString& section = {}) override;

    SettingsWindowController& controller() { return controller_; }

private:
    ToastManager& toasts_;
    SettingsReset reset_;
    SettingsSectionBuilder builder_;
    SettingsWindowController controller_;
};

}  // namespace ondral
