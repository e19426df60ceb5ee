/*
 * A thin layer over AudioDeviceManager and AppSettings: the manager keeps the chosen device, and
 * the settings keep its identifier across launches.
 */
#include "settings/AudioDeviceSelection.h"

#include "audio/AudioDeviceManager.h"
#include "core/AppSettings.h"
#include "platform/AudioDeviceProvider.h"

namespace ondral {

QList<AudioDevice> AudioDeviceSelection::choices() const
{
    return devices_.allDevices();
}

SettingsKitUI::Binding<AudioDevice> AudioDeviceSelection::selection() const
{
    // The getter asks the manager on each read. observedBy refreshes the binding whenever the
    // manager emits selectedDeviceChanged.
    return SettingsKitUI::Binding<AudioDevice>([this] { return devices_.selectedDevice(); },
                                               [this](const AudioDevice& device) {
                                                   devices_.selectDevice(device);
                                                   settings_.setSelectedInputDeviceID(device.id);
                                               })
        .observedBy(&devices_, &AudioDeviceManager::selectedDeviceChanged);
}

void AudioDeviceSelection::pageAppeared() const
{
    // Refreshing first means the stored identifier is matched against the current devices, not a
    // stale list.
    devices_.refreshDevices();
    const std::optional<QString> stored = settings_.selectedInputDeviceID();
    if (!stored)
        return;
    // Only available devices are matched. When none matches, the manager's current choice stays as
    // it is.
    for (const AudioDevice& device : devices_.availableDevices()) {
        if (device.id == *stored) {
            devices_.selectDevice(device);
            return;
        }
    }
}

bool AudioDeviceSelection::soundServerAnswers() const
{
    return devices_.deviceProvider().soundServerAnswers();
}

}  // namespace ondral
