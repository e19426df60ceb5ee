#pragma once

#include <Qt>

namespace ondral::platform {

// Synthetic key presses delivered to the application that has the keyboard
// focus, as if typed. Main thread only.
class KeyEventPoster {
public:
    virtual ~KeyEventPoster() = default;

    // Presses and releases `key` (a letter, a digit or Insert) with `modifiers` held.
    // Modifier keys the user still holds are released first, so the
    // application sees exactly this combination, and pressed again after
    // it, so the keyboard is as the user holds it until the user lets go of
    // them. Returns false when the events could not be posted.
    virtual bool postKeyStroke(Qt::Key key, Qt::KeyboardModifiers modifiers) = 0;

    // Whether any key of the keyboard is held down now, a modifier or not.
    virtual bool anyKeyHeld() const = 0;

    // XTest on the application's X11 display.
    static KeyEventPoster& system();
};

}  // namespace ondral::platform
