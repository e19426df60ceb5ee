#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace ondral::platform {
class UserDefaults;
}

namespace ondral {

// The identifier the backend's vocabulary functions know this machine by.
// Linux has no hardware serial number a user may read, so the machine's
// identity is its /etc/machine-id, never sent as it is (it must not leave the
// machine): an application-specific keyed hash of it, in UUID form. Without a
// machine id, a random UUID is made once and kept under "deviceUUID".
class DeviceIdentifier {
public:
    static inline const QString kFallbackKey = QStringLiteral("deviceUUID");
    static inline const QString kMachineIdPath = QStringLiteral("/etc/machine-id");

    // The raw text of the machine id, or nothing when it cannot be read.
    using MachineIdSource = std::function<std::optional<QByteArray>()>;

    DeviceIdentifier(platform::UserDefaults& defaults, MachineIdSource machineId);

    // The standard user defaults and /etc/machine-id.
    static const DeviceIdentifier& standard();

    // The application-specific identity of the machine (upper-case UUID text);
    // nothing when the machine id is missing, empty or malformed.
    std::optional<QString> hardwareSerialNumber() const;
    // The hardware identity, else the stored "deviceUUID" (a new one when it is
    // absent or empty). Asks the system again on every call.
    QString current() const;

    // The contents of a machine-id file, or nothing when it cannot be read.
    static std::optional<QByteArray> readMachineIdFile(const QString& path);
    // The identifier for a machine id's text (32 hexadecimal digits); nothing
    // for any other text.
    static std::optional<QString> applicationSpecificIdentifier(const QByteArray& machineIdText);

private:
    platform::UserDefaults& defaults_;
    MachineIdSource machineId_;
};

}  // namespace ondral
