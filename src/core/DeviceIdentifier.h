#pragma once

#include <QString>

#include <optional>

namespace ondral::platform {
class HardwareIdentity;
class UserDefaults;
}  // namespace ondral::platform

namespace ondral {

// The identifier the backend's vocabulary functions know this machine by.
// Linux has no hardware serial number a user may read, so the machine's
// identity is its /etc/machine-id, never sent as it is (it must not leave the
// machine): an application-specific keyed hash of it, in UUID form. Without a
// machine id, a random UUID is made once and kept under "deviceUUID".
class DeviceIdentifier {
public:
    static inline const QString kFallbackKey = QStringLiteral("deviceUUID");

    // The machine id is the hardware's platform UUID.
    DeviceIdentifier(platform::UserDefaults& defaults, const platform::HardwareIdentity& hardware);

    // The standard user defaults and the system's hardware identity.
    static const DeviceIdentifier& standard();

    // The application-specific identity of the machine (upper-case UUID text);
    // nothing when the system has no usable machine id.
    std::optional<QString> hardwareSerialNumber() const;
    // The hardware identity, else the stored "deviceUUID" (a new one when it is
    // absent or empty). Asks the system again on every call.
    QString current() const;

private:
    platform::UserDefaults& defaults_;
    const platform::HardwareIdentity& hardware_;
};

}  // namespace ondral
