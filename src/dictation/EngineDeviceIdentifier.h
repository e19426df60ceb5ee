#pragma once

#include <QString>

namespace ondral::platform {
class HardwareIdentity;
class UserDefaults;
}  // namespace ondral::platform

namespace ondral {

// The identifier the transcription requests carry ("X-Device-Id"): 64
// lower-case hexadecimal digits of a SHA-256 over the machine's hardware
// address and machine id, made once and kept under "com.tessaro.Ondral.deviceId".
// It differs from the vocabulary requests' DeviceIdentifier on purpose.
class EngineDeviceIdentifier {
public:
    static inline const QString kStorageKey = QStringLiteral("com.tessaro.Ondral.deviceId");

    EngineDeviceIdentifier(platform::UserDefaults& defaults, const platform::HardwareIdentity& hardware);

    // The standard user defaults and the running system's hardware.
    static const EngineDeviceIdentifier& standard();

    // The stored identifier; computed and stored when there is none (or it is empty).
    QString current() const;
    // SHA-256 of the hardware address followed by the machine id (either may
    // be missing), or of a new random UUID's text when both are.
    QString compute() const;

private:
    platform::UserDefaults& defaults_;
    const platform::HardwareIdentity& hardware_;
};

}  // namespace ondral
