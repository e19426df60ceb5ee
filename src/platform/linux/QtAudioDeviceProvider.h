#pragma once

#include "platform/AudioDeviceProvider.h"

class QMediaDevices;

namespace ondral::platform {

// Audio inputs as Qt Multimedia sees them (PulseAudio or PipeWire). Inputs are
// told apart by id(): Qt marks none of them as default itself.
class QtAudioDeviceProvider final : public AudioDeviceProvider {
    Q_OBJECT
public:
    explicit QtAudioDeviceProvider(QObject* parent = nullptr);
    ~QtAudioDeviceProvider() override;

    std::vector<CaptureDeviceInfo> captureDevices() const override;
    std::optional<CaptureDeviceInfo> defaultCaptureDevice() const override;

private:
    QMediaDevices* devices_;
};

}  // namespace ondral::platform
