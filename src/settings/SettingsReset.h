#pragma once

#include <QStringList>

namespace ondral::platform {
class NotificationCenter;
}

namespace ondral {

class AppSettings;
class AudioDeviceManager;
class PresetManager;
class ShortcutManager;

// "Reset All Settings": every setting back to its default, at once
// everywhere. The user's own content and the machine's identity stay: the
// custom presets, the vocabulary rules (and what of them could not be read,
// kept aside), the device identifiers and whether onboarding was completed.
// Everything else the application keeps in user defaults is removed (the
// registered defaults stay); then the settings and the presets are read again, the chosen input goes back
// to the system default, the shortcuts are registered again, and the shell
// is told to apply the menu-bar visibility and the window style.
class SettingsReset {
public:
    struct Parts {
        AppSettings& settings;
        PresetManager& presets;
        AudioDeviceManager& audioDevices;
        ShortcutManager& shortcuts;
        platform::NotificationCenter& notifications;
    };

    explicit SettingsReset(Parts parts) : parts_(parts) {}

    // The user-defaults keys a reset keeps, with the "<key>.unreadable..."
    // copies kept beside them.
    static const QStringList& keptKeys();
    static bool isKept(const QString& key);

    void resetAll();

private:
    Parts parts_;
};

}  // namespace ondral
