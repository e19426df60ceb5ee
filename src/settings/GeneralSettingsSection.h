#pragma once

#include "settings/SectionPage.h"

namespace ondral {

class AppSettings;

namespace platform {
class NotificationCenter;
}

// The "General" page: start at login, and whether the application's windows
// show in the taskbar (whose switch also tells the shell to apply it).
class GeneralSettingsSection : public SectionPage {
    Q_OBJECT
public:
    GeneralSettingsSection(AppSettings& settings, platform::NotificationCenter& notifications, QWidget* parent = nullptr);
};

// The "Privacy" page: the clipboard after a paste, crash reports, and
// whether recordings sent to the cloud stay on disk.
class PrivacySettingsSection : public SectionPage {
    Q_OBJECT
public:
    explicit PrivacySettingsSection(AppSettings& settings, QWidget* parent = nullptr);
};

}  // namespace ondral
