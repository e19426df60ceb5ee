#pragma once

#include "core/AppSettings.h"
#include "core/InterfaceStyle.h"

#include "SettingsKitUI/Binding.h"

#include <chrono>

namespace ondral::platform {
class NotificationCenter;
class Scheduler;
}  // namespace ondral::platform

namespace ondral {

// A binding to one setting of `settings` that follows changes made elsewhere.
template <typename T>
SettingsKitUI::Binding<T> settingBinding(AppSettings& settings, T (AppSettings::*get)() const,
                                         void (AppSettings::*set)(const T&))
{
    return SettingsKitUI::Binding<T>::of(settings, get, set, &AppSettings::settingChanged);
}

// The bindings of the settings pages that do more than store a value.

// "Show in Taskbar" (stored as showInMenuBar): stores the value, then posts "menuBarVisibilityChanged",
// on every write (an unchanged value too), so the shell applies the stored
// value at once.
SettingsKitUI::Binding<bool> showInMenuBarBinding(AppSettings& settings, platform::NotificationCenter& notifications);

// The language menu: the stored code as a language (a code that names none
// reads as Auto-detect and stays stored until a language is chosen); a choice
// stores its code.
SettingsKitUI::Binding<TranscriptionLanguage> transcriptionLanguageBinding(AppSettings& settings);

// The floating window's style. Reads "compact" as Compact and every other
// stored text as Full. A choice stores its text ("hud" or "compact"); when
// the stored text was different it posts "interfaceStyleChanged", and for
// Compact with "Always Visible" on it asks the shell to open the window
// kOpenWindowDelay later ("openTranscriptionWindow"), once the shell has
// restyled it.
inline constexpr std::chrono::milliseconds kOpenWindowDelay{100};
SettingsKitUI::Binding<InterfaceStyle> interfaceStyleBinding(AppSettings& settings,
                                                             platform::NotificationCenter& notifications,
                                                             platform::Scheduler& scheduler);

// "Always Visible": stores the value, then asks the shell to show the
// floating window ("openTranscriptionWindow") or to hide it
// ("hideTranscriptionWindow"), on every write.
SettingsKitUI::Binding<bool> alwaysVisibleBinding(AppSettings& settings, platform::NotificationCenter& notifications);

}  // namespace ondral
