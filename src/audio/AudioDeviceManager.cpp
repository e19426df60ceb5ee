/*
 * Keeps the list of recordable inputs and the chosen one. The constructor builds the list from the
 * provider, then restores a stored choice from it, and afterwards refreshes on each provider
 * change. A selection is written both under the user-defaults key and to the settings value, and
 * both setters emit only when identifier equality reports a change.
 */
#include "audio/AudioDeviceManager.h"

#include "core/AppSettings.h"
#include "core/Logging.h"
#include "platform/AudioDeviceProvider.h"
#include "platform/UserDefaults.h"
#include "platform/linux/PulseAudioDeviceProvider.h"
#include "platform/linux/PulseAudioMicrophoneAccess.h"

#include <QCollator>

#include <algorithm>

namespace ondral {

AudioDeviceManager& AudioDeviceManager::shared()
{
    // Lives until exit, like the application.
    static AudioDeviceManager* manager = [] {
        auto* provider = new platform::PulseAudioDeviceProvider;
        static platform::PulseAudioMicrophoneAccess microphone(*provider);
        return new AudioDeviceManager(*provider, microphone, AppSettings::shared());
    }();
    return *manager;
}

AudioDeviceManager::AudioDeviceManager(platform::AudioDeviceProvider& provider, platform::MicrophoneAccess& microphone,
                                       AppSettings& settings, QObject* parent)
    : QObject(parent), provider_(provider), microphone_(microphone), settings_(settings),
      permissions_(new AudioDevicePermissions(microphone, this))
{
    refreshDevices();
    loadSelectedDevice();
    // One refresh per connect or disconnect, on a later turn of the event loop.
    connect(&provider_, &platform::AudioDeviceProvider::devicesChanged, this, &AudioDeviceManager::refreshDevices,
            Qt::QueuedConnection);
}

QList<AudioDevice> AudioDeviceManager::allDevices() const
{
    if (availableDevices_.isEmpty())
        return {AudioDevice::systemDefault()};
    return availableDevices_;
}

void AudioDeviceManager::refreshDevices()
{
    // The pseudo-input heads every list, so a refreshed list is never empty.
    QList<AudioDevice> devices{AudioDevice::systemDefault()};
    const std::optional<platform::CaptureDeviceInfo> defaultDevice = provider_.defaultCaptureDevice();
    for (const platform::CaptureDeviceInfo& found : provider_.captureDevices()) {
        // Flagged only when the uniqueId matches the provider's default capture device; with no
        // default, no found input is flagged.
        const bool isDefault = defaultDevice && defaultDevice->uniqueId == found.uniqueId;
        AudioDevice device{found.uniqueId, found.name, found.uniqueId, isDefault};
        if (!devices.contains(device))  // the first of a repeated identifier stays
            devices << device;
    }

    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Defaults first, then by name ignoring case; stable_sort keeps equal names in found order.
    // Example: the pseudo-input (flagged default), default "USB Mic", and inputs "b" and "A" end
    // up as System Default, USB Mic, A, b.
    std::stable_sort(devices.begin(), devices.end(), [&collator](const AudioDevice& a, const AudioDevice& b) {
        if (a.isDefault != b.isDefault)
            return a.isDefault;
        return collator.compare(a.name, b.name) < 0;
    });

    setAvailableDevices(std::move(devices));
    AppLogger::log(LogLevel::Debug, LogCategory::Audio,
                   [&] { return QStringLiteral("Found %1 audio input devices").arg(availableDevices_.size()); });
}

void AudioDeviceManager::selectDevice(const AudioDevice& device)
{
    // Any default device passes even when unlisted, so the pseudo-input is always selectable;
    // other unlisted devices are dropped without storing anything.
    if (!device.isDefault && !availableDevices_.contains(device))
        return;
    setSelectedDevice(device);
    settings_.userDefaults().setObject(kSelectedDeviceKey, selectedDevice_.id);
    settings_.setSelectedInputDeviceID(selectedDevice_.id);
    AppLogger::log(LogLevel::Debug, LogCategory::Audio,
                   [&] { return QStringLiteral("Selected audio device: ") + device.name; });
}

void AudioDeviceManager::loadSelectedDevice()
{
    // The settings value wins over the user-defaults key; a stored identifier that matches no
    // listed device leaves the selection at "System Default".
    std::optional<QString> stored = settings_.selectedInputDeviceID();
    if (!stored)
        stored = settings_.userDefaults().stringValue(kSelectedDeviceKey);
    if (!stored)
        return;
    for (const AudioDevice& device : std::as_const(availableDevices_)) {
        if (device.id == *stored) {
            setSelectedDevice(device);
            return;
        }
    }
}

void AudioDeviceManager::setAvailableDevices(QList<AudioDevice> devices)
{
    // Lists are equal when the same identifiers stand in the same places;
    // renamed devices or a moved default flag are stored silently.
    const bool changed = devices != availableDevices_;
    availableDevices_ = std::move(devices);
    if (changed)
        emit availableDevicesChanged();
}

void AudioDeviceManager::setSelectedDevice(const AudioDevice& device)
{
    const bool changed = device != selectedDevice_;
    selectedDevice_ = device;
    if (changed)
        emit selectedDeviceChanged();
}

}  // namespace ondral
