#pragma once

namespace ondral::platform {

// Whether this process may post synthetic key presses to other applications.
class Accessibility {
public:
    virtual ~Accessibility() = default;

    // Asks without prompting the user.
    virtual bool isProcessTrusted() const = 0;

    // On Linux: trusted when the application runs on an X11 display with the
    // XTEST extension; never on Wayland or without a display.
    static Accessibility& system();
};

}  // namespace ondral::platform
