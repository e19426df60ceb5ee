#pragma once

namespace ondral::platform {

// The pages of the desktop's settings that can help with a missing permission.
enum class SystemSettingsPane {
    Microphone,     // the input devices
    Accessibility,  // synthetic input and global shortcuts
    Privacy,        // every permission at once
};

// Opens the desktop's settings at a page. Main thread only.
class SystemSettings {
public:
    virtual ~SystemSettings() = default;
    // Whether something was opened. A page the desktop has no settings for
    // opens nothing.
    virtual bool open(SystemSettingsPane pane) = 0;

    static SystemSettings& system();
};

}  // namespace ondral::platform
