#pragma once

#include "HotkeyKit/Hotkey.h"

#include <QKeyEvent>

#include <cstdint>
#include <memory>

namespace HotkeyKit {

class HotkeyManager;

// Aids for tests and debugging of code that uses the library.
class HotkeyTestHelper {
public:
    HotkeyTestHelper() = delete;

    // Hands the hot key to the manager's event handling as a press (no
    // release follows); the shared manager when none is given.
    static void simulateTrigger(const Hotkey& hotkey, HotkeyManager* manager = nullptr);
    // A key-press event of the key with the modifier flags; the virtual key
    // code and the flags travel as the event's native key and modifiers.
    // None for a code that names no key and for the function key, which has
    // no key event of its own here.
    static std::unique_ptr<QKeyEvent> makeKeyEvent(std::uint16_t keyCode, EventModifierFlags modifierFlags);
    // Sets the debug log back to its defaults.
    static void resetDebugConfiguration();
    // Schedules unregistering everything of the shared manager on the main
    // thread and returns the shared manager at once.
    static HotkeyManager& makeTestManager();
};

}  // namespace HotkeyKit
