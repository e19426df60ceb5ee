#pragma once

#include "platform/HardwareIdentity.h"

namespace ondral::platform::fake {

// Hardware facts a test sets; counts how often they were asked for.
class FakeHardwareIdentity final : public HardwareIdentity {
public:
    FakeHardwareIdentity(std::optional<QString> address = std::nullopt, std::optional<QString> uuid = std::nullopt)
        : address_(std::move(address)), uuid_(std::move(uuid))
    {
    }

    std::optional<QString> hardwareAddress() const override
    {
        ++queries;
        return address_;
    }
    std::optional<QString> platformUUID() const override { return uuid_; }

    mutable int queries = 0;

private:
    std::optional<QString> address_;
    std::optional<QString> uuid_;
};

}  // namespace ondral::platform::fake
