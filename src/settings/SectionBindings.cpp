/*
 * Builds the settings bindings whose writes do more than store a value. After storing, each write
 * posts a named notification to the shell, and the style binding may also schedule a delayed post
 * through the Scheduler. Each binding reads its value from AppSettings and is observed through
 * settingChanged, so its control refreshes when the setting changes elsewhere. The lambdas capture
 * `settings`, `notifications` and `scheduler` by reference, so all three must outlive every
 * control that holds one of these bindings.
 */
#include "settings/SectionBindings.h"

#include "core/AppNotifications.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"

namespace ondral {

namespace {

// Turns a notification name constant (a C string) into the QString that NotificationCenter::post
// takes.
void post(platform::NotificationCenter& notifications, const char* name)
{
    notifications.post(QString::fromLatin1(name));
}

}  // namespace

SettingsKitUI::Binding<bool> showInMenuBarBinding(AppSettings& settings, platform::NotificationCenter& notifications)
{
    return SettingsKitUI::Binding<bool>([&settings] { return settings.showInMenuBar(); },
                                        [&settings, &notifications](const bool& shown) {
                                            // The value is stored before the post, so a handler of
                                            // the notification that reads the setting sees the new
                                            // value.
                                            settings.setShowInMenuBar(shown);
                                            post(notifications, notifications::menuBarVisibilityChanged);
                                        })
        .observedBy(&settings, &AppSettings::settingChanged);
}

// The same as settingBinding with the language getter and setter. It posts nothing and adds no
// side effect.
SettingsKitUI::Binding<TranscriptionLanguage> transcriptionLanguageBinding(AppSettings& settings)
{
    return SettingsKitUI::Binding<TranscriptionLanguage>::of(settings, &AppSettings::selectedLanguage,
                                                             &AppSettings::setSelectedLanguage,
                                                             &AppSettings::settingChanged);
}

SettingsKitUI::Binding<InterfaceStyle> interfaceStyleBinding(AppSettings& settings,
                                                             platform::NotificationCenter& notifications,
                                                             platform::Scheduler& scheduler)
{
    return SettingsKitUI::Binding<InterfaceStyle>(
               [&settings] { return interfaceStyleFromStored(settings.interfaceStyle()); },
               [&settings, &notifications, &scheduler](const InterfaceStyle& style) {
                   // The old text is read before the write, so the comparison below can tell
                   // whether the choice changed what is stored.
                   const QString old = settings.interfaceStyle();
                   settings.setInterfaceStyle(rawValue(style));
                   // For example, stored "hud" and Full chosen: the new text "hud" equals the old
                   // one, so nothing is posted. Stored text that names no style reads as Full, so
                   // choosing Full writes "hud", which differs, and the notification is posted.
                   if (old == rawValue(style))
                       return;
                   post(notifications, notifications::interfaceStyleChanged);
                   // alwaysVisibleInCompact is read at the moment of the choice. The delayed post
                   // below does not look at the style or the setting again.
                   if (style == InterfaceStyle::Compact && settings.alwaysVisibleInCompact()) {
                       // The notification centre lives as long as the application.
                       scheduler.after(kOpenWindowDelay, [&notifications] {
                           post(notifications, notifications::openTranscriptionWindow);
                       });
                   }
               })
        .observedBy(&settings, &AppSettings::settingChanged);
}

SettingsKitUI::Binding<bool> alwaysVisibleBinding(AppSettings& settings, platform::NotificationCenter& notifications)
{
    return SettingsKitUI::Binding<bool>([&settings] { return settings.alwaysVisibleInCompact(); },
                                        [&settings, &notifications](const bool& visible) {
                                            settings.setAlwaysVisibleInCompact(visible);
                                            // As with the taskbar switch, the value is stored
                                            // first and then the show or hide request is posted.
                                            post(notifications, visible ? notifications::openTranscriptionWindow
                                                                        : notifications::hideTranscriptionWindow);
                                        })
        .observedBy(&settings, &AppSettings::settingChanged);
}

}  // namespace ondral
