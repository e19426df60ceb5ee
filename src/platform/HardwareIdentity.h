#pragma once

#include <QString>

#include <optional>

namespace ondral::platform {

// Hardware facts that identify this machine. Only hashes of them ever leave
// the machine.
class HardwareIdentity {
public:
    virtual ~HardwareIdentity() = default;

    // The hardware address of the first non-loopback network interface (in
    // name order) that has a 6-byte one, as "xx:xx:xx:xx:xx:xx" in lower case.
    virtual std::optional<QString> hardwareAddress() const = 0;
    // The machine's own identifier (its machine id) as the system keeps it:
    // 32 hexadecimal digits, not all zero; nothing when there is no such id.
    virtual std::optional<QString> platformUUID() const = 0;

    // The running system's.
    static const HardwareIdentity& system();
};

}  // namespace ondral::platform
