#pragma once

namespace ondral::platform {

// Whether this process may post synthetic key presses to other applications.
class Accessibility {
public:
    // What keeps the process from it.
    enum class Missing {
        Nothing,
        XTest,       // an X11 display without the XTEST extension
        X11Session,  // a Wayland session
        X11Display,  // no display at all
    };

    virtual ~Accessibility() = default;

    // Asks without prompting the user.
    virtual Missing missing() const = 0;
    bool isProcessTrusted() const { return missing() == Missing::Nothing; }

    // On Linux: trusted when the application runs on an X11 display with the
    // XTEST extension; never on Wayland or without a display.
    static Accessibility& system();
};

}  // namespace ondral::platform
