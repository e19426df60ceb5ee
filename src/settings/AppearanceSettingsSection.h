#pragma once

#include "settings/SectionPage.h"

namespace SettingsKitUI {
class SettingsPickerCore;
class SettingsToggle;
}  // namespace SettingsKitUI

namespace ondral {

class AppSettings;

namespace platform {
class NotificationCenter;
class Scheduler;
}  // namespace platform

// The "Appearance" page: the style of the floating transcription window and,
// while the compact style is stored, whether it stays on screen.
class AppearanceSettingsSection : public SectionPage {
    Q_OBJECT
public:
    AppearanceSettingsSection(AppSettings& settings, platform::NotificationCenter& notifications,
                              platform::Scheduler& scheduler, QWidget* parent = nullptr);

    SettingsKitUI::SettingsPickerCore* stylePicker() const { return stylePicker_; }
    SettingsKitUI::SettingsToggle* alwaysVisibleToggle() const { return alwaysVisible_; }
    // Whether "Always Visible" is part of the page.
    bool showsAlwaysVisible() const;

private:
    void follow();

    AppSettings& settings_;
    SettingsKitUI::SettingsPickerCore* stylePicker_;
    SettingsKitUI::SettingsToggle* alwaysVisible_;
};

}  // namespace ondral
