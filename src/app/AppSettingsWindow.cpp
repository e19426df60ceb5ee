/*
 * Builds the settings window from the model and the services passed in, and opens it on request.
 * The constructor makes a SettingsReset over the model's managers, passes it with the platform
 * services to the section builder, and registers a page factory for each subsystem's section. The
 * controller is made over that builder, and show() lays the toast layer over its view.
 */
#include "app/AppSettingsWindow.h"

#include "app/AppModel.h"
#include "overlay/ToastContainer.h"
#include "platform/Clock.h"
#include "presets/PresetsSettingsSection.h"
#include "settings/SettingsSections.h"
#include "shortcuts/ShortcutsSettingsSection.h"
#include "update/UpdatesSettingsSection.h"
#include "vocabulary/VocabularySettingsSection.h"

namespace ondral {

// Members are initialised in declaration order, so reset_ exists before builder_ is given it, and
// builder_ exists before controller_ is made over it.
AppSettingsWindow::AppSettingsWindow(AppModel& model, Services services)
    : toasts_(services.toasts),
      reset_({model.settings(), model.presetManager(), model.audioDeviceManager(), model.shortcutManager(),
              services.notifications}),
      builder_({model.settings(), model.audioDeviceManager(), reset_, services.notifications, services.scheduler,
                services.urls, std::move(services.about)}),
      controller_(builder_)
{
    // The pages of the other subsystems.
    builder_.providePage(SettingsSectionID::vocabulary, [&model] { return new VocabularySettingsSection(model.settings()); });
    builder_.providePage(SettingsSectionID::shortcuts, [&model, &notifications = services.notifications] {
        return new ShortcutsSettingsSection(model.settings(), model.shortcutManager(), notifications);
    });
    // The Updates page is provided only when an update manager was passed in.
    if (UpdateManager* updates = services.updates)
        builder_.providePage(SettingsSectionID::updates,
                             [&model, updates] { return new UpdatesSettingsSection(model.settings(), *updates); });
    builder_.providePage(SettingsSectionID::presets, [&model, &scheduler = services.scheduler] {
        return new PresetsSettingsSection(model.presetManager(), platform::Clock::system(), scheduler);
    });
}

void AppSettingsWindow::show(const QString& section)
{
    controller_.show(section);
    // A window made anew gets its own toast layer; an open one keeps the one it has.
    SettingsView* view = controller_.view();
    // A search of direct children finds the layer an earlier show() put on this view, so reopening
    // never adds a second one.
    if (view && !view->findChild<ToastContainer*>(QString(), Qt::FindDirectChildrenOnly))
        ToastModifier::apply(*view, toasts_);
}

}  // namespace ondral
