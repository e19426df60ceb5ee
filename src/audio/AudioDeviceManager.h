#pragma once

#include "audio/AudioDevice.h"
#include "audio/AudioDevicePermissions.h"

#include <QList>
#include <QObject>

namespace ondral::platform {
class AudioDeviceProvider;
class MicrophoneAccess;
}

namespace ondral {

class AppSettings;

// The audio inputs the user can record from, and the chosen one, kept across
// launches in the user defaults ("selectedAudioDeviceId" and the setting
// selectedInputDeviceID, which is read first). The list is refreshed whenever
// an input is connected or disconnected. Confined to the main thread; the
// changed signals fire only when a value changes.
class AudioDeviceManager : public QObject {
    Q_OBJECT
public:
    static inline const QString kSelectedDeviceKey = QStringLiteral("selectedAudioDeviceId");

    // The process-wide manager over the system's inputs and the shared settings.
    static AudioDeviceManager& shared();

    // Refreshes the list and restores the stored choice at once.
    AudioDeviceManager(platform::AudioDeviceProvider& provider, platform::MicrophoneAccess& microphone,
                       AppSettings& settings, QObject* parent = nullptr);

    // "System Default" and the discovered inputs, default ones first, then by name.
    const QList<AudioDevice>& availableDevices() const { return availableDevices_; }
    // The chosen input; "System Default" until a choice is made or restored.
    // A chosen input that was unplugged stays chosen.
    const AudioDevice& selectedDevice() const { return selectedDevice_; }
    AudioDevicePermissions& permissions() { return *permissions_; }

    // The available devices, or "System Default" alone when there are none.
    QList<AudioDevice> allDevices() const;

    // Rebuilds the list from the system; never changes the selection.
    void refreshDevices();
    // Chooses and stores a listed device or any default device; ignores others.
    void selectDevice(const AudioDevice& device);

    platform::AudioDeviceProvider& deviceProvider() const { return provider_; }
    platform::MicrophoneAccess& microphoneAccess() const { return microphone_; }
    AppSettings& settings() const { return settings_; }

signals:
    void availableDevicesChanged();
    void selectedDeviceChanged();

private:
    void setAvailableDevices(QList<AudioDevice> devices);
    void setSelectedDevice(const AudioDevice& device);
    void loadSelectedDevice();

    platform::AudioDeviceProvider& provider_;
    platform::MicrophoneAccess& microphone_;
    AppSettings& settings_;
    QList<AudioDevice> availableDevices_;
    AudioDevice selectedDevice_ = AudioDevice::systemDefault();
    AudioDevicePermissions* permissions_;
};

}  // namespace ondral
