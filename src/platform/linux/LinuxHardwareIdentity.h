#pragma once

#include "platform/HardwareIdentity.h"

#include <QByteArray>
#include <QList>

namespace ondral::platform {

// The interface list of getifaddrs (link-layer entries) and /etc/machine-id.
class LinuxHardwareIdentity final : public HardwareIdentity {
public:
    static inline const QString kMachineIdPath = QStringLiteral("/etc/machine-id");

    explicit LinuxHardwareIdentity(QString machineIdPath = kMachineIdPath);

    std::optional<QString> hardwareAddress() const override;
    // The machine id's 32 hexadecimal digits; nothing when the file is
    // missing, malformed or holds the null id.
    std::optional<QString> platformUUID() const override;

    // One link-layer entry of the interface list.
    struct LinkAddress {
        QByteArray name;
        bool isLoopback = false;
        QByteArray address;  // the hardware address bytes
    };
    // The rule of hardwareAddress() over a given list.
    static std::optional<QString> firstHardwareAddress(QList<LinkAddress> entries);

private:
    QString machineIdPath_;
};

}  // namespace ondral::platform
