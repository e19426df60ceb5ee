#pragma once

#include "platform/LoginItems.h"

namespace ondral {

// Applies the launch-at-login setting to the system's login items.
class LaunchAtLogin {
public:
    explicit LaunchAtLogin(platform::LoginItems& items) : items_(items) {}

    // Registers (unless already enabled) or unregisters (only when enabled).
    // A failure is logged. Returns whether the item is enabled afterwards, so
    // the caller can keep the setting true to what the system will do.
    bool setEnabled(bool enabled);
    bool isEnabled() const;

private:
    platform::LoginItems& items_;
};

}  // namespace ondral
