#pragma once

#include <QString>

#include <stdexcept>

namespace ondral::platform {

// Starting the application when the user logs in.
class LoginItems {
public:
    enum class Status { NotRegistered, Enabled, RequiresApproval, NotFound };

    class Error : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    virtual ~LoginItems() = default;
    virtual Status status() const = 0;
    virtual void registerItem() = 0;    // throws Error
    virtual void unregisterItem() = 0;  // throws Error
};

}  // namespace ondral::platform
