#pragma once

#include "audio/AudioDevice.h"

#include "SettingsKitUI/Binding.h"

#include <QList>

namespace ondral {

class AppSettings;
class AudioDeviceManager;

// What the audio page does with the input devices: the choices of its menu,
// the chosen one, and the re-selection each time the page appears.
class AudioDeviceSelection {
public:
    AudioDeviceSelection(AppSettings& settings, AudioDeviceManager& devices) : settings_(settings), devices_(devices) {}

    // The devices the manager lists, or "System Default" alone when it lists none.
    QList<AudioDevice> choices() const;
    // Reads the manager's chosen device. Writing a device asks the manager to
    // choose it, then stores its identifier as the chosen input, also when the
    // manager did not take it.
    SettingsKitUI::Binding<AudioDevice> selection() const;
    // The page appeared: discovers the devices again and chooses the first one
    // whose identifier is the stored chosen input, when there is one.
    void pageAppeared() const;
    // Without a sound server no input is listed, and no choice helps.
    bool soundServerAnswers() const;

    AudioDeviceManager& devices() const { return devices_; }

private:
    AppSettings& settings_;
    AudioDeviceManager& devices_;
};

}  // namespace ondral
