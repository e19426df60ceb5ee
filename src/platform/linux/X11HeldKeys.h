#pragma once

#include <bitset>

using Display = struct _XDisplay;

namespace ondral::platform {

// The keys held down now, by X key code: on the core keyboard, as
// applications see them, and on the keyboard devices behind it.
//
// The core keyboard follows the last event of a key from any of its devices,
// while each device keeps its own state. A release sent through XTEST takes
// a key up for applications while a physical keyboard still holds it; a
// press sent through XTEST of a key the XTEST device already holds is lost.
struct X11HeldKeys {
    std::bitset<256> core;
    // On the XTEST device, where synthetic key events land.
    std::bitset<256> xtest;
    // On every other keyboard device: the physical ones.
    std::bitset<256> others;

    // Without the XInput extension the devices cannot be told apart: the
    // others hold what the core keyboard does, and the XTEST device may
    // hold any key.
    static X11HeldKeys query(Display* display);
};

}  // namespace ondral::platform
