#pragma once

#include "platform/AudioDeviceProvider.h"

namespace ondral::platform::fake {

// Audio inputs scripted by the test; setDevices() announces a change like a
// plugged or unplugged device.
class FakeAudioDeviceProvider final : public AudioDeviceProvider {
    Q_OBJECT
public:
    using AudioDeviceProvider::AudioDeviceProvider;

    std::vector<CaptureDeviceInfo> captureDevices() const override
    {
        ++discoveries;
        return devices_;
    }
    std::optional<CaptureDeviceInfo> defaultCaptureDevice() const override { return default_; }
    bool soundServerAnswers() const override { return serverAnswers; }

    // Replaces the inputs without announcing it.
    void script(std::vector<CaptureDeviceInfo> devices, std::optional<CaptureDeviceInfo> defaultDevice)
    {
        devices_ = std::move(devices);
        default_ = std::move(defaultDevice);
    }
    // Replaces the inputs and announces the change.
    void setDevices(std::vector<CaptureDeviceInfo> devices, std::optional<CaptureDeviceInfo> defaultDevice)
    {
        script(std::move(devices), std::move(defaultDevice));
        emit devicesChanged();
    }

    mutable int discoveries = 0;
    bool serverAnswers = true;

private:
    std::vector<CaptureDeviceInfo> devices_;
    std::optional<CaptureDeviceInfo> default_;
};

}  // namespace ondral::platform::fake
