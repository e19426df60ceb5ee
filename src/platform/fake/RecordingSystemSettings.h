#pragma once

#include "platform/SystemSettings.h"

#include <vector>

namespace ondral::platform::fake {

// Keeps every settings page it is asked to open.
class RecordingSystemSettings final : public SystemSettings {
public:
    bool open(SystemSettingsPane pane) override
    {
        opened.push_back(pane);
        return true;
    }

    std::vector<SystemSettingsPane> opened;
};

}  // namespace ondral::platform::fake
