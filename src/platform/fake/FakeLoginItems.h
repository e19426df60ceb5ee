#pragma once

#include "platform/LoginItems.h"

#include <optional>

namespace ondral::platform::fake {

// A login-item service with a scripted status; register and unregister move
// the status to Enabled and NotRegistered unless a failure is scripted.
class FakeLoginItems final : public LoginItems {
public:
    Status status() const override { return status_; }

    void registerItem() override
    {
        ++registerCalls;
        if (failure)
            throw Error(failure->toStdString());
        status_ = statusAfterRegister;
    }

    void unregisterItem() override
    {
        ++unregisterCalls;
        if (failure)
            throw Error(failure->toStdString());
        status_ = Status::NotRegistered;
    }

    void setStatus(Status status) { status_ = status; }

    std::optional<QString> failure;
    Status statusAfterRegister = Status::Enabled;
    int registerCalls = 0;
    int unregisterCalls = 0;

private:
    Status status_ = Status::NotRegistered;
};

}  // namespace ondral::platform::fake
