/*
 * Maps a virtual key code to its key name by direct lookup in a fixed table of 127 entries, one
 * for each code from 0 to 126. A code past the end of the table and a code whose entry is empty
 * both yield empty text, which the keybinding recorder treats as a key it cannot use.
 */
#include "SettingsKitUI/KeyCodeMapping.h"

#include <iterator>

namespace SettingsKitUI::KeyCodeMapping {

namespace {

// Indexed by key code; an empty entry has no name.
constexpr const char* kNames[] = {
    "A", "S", "D", "F", "H", "G", "Z", "X", "C", "V",                                      // 0-9
    "",                                                                                    // 10
    "B", "Q", "W", "E", "R", "Y", "T",                                                     // 11-17
    "1", "2", "3", "4", "6", "5", "=", "9", "7", "-", "8", "0",                            // 18-29
    "]", "O", "U", "[", "I", "P",                                                          // 30-35
    "Return",                                                                              // 36
    "L", "J", "'", "K", ";", "\\", ",", "/", "N", "M", ".",                                // 37-47
    "Tab", "Space", "`", "Delete", "Enter", "Escape",                                      // 48-53
    "Right Command", "Command", "Shift", "Caps Lock", "Option", "Control", "Right Shift",  // 54-60
    "Right Option", "Right Control", "Function",                                           // 61-63
    "F17", "Keypad .", "", "Keypad *", "", "Keypad +", "", "Clear",                        // 64-71
    "", "", "", "Keypad /", "Keypad Enter", "", "Keypad -", "F18", "F19", "Keypad =",      // 72-81
    "Keypad 0", "Keypad 1", "Keypad 2", "Keypad 3", "Keypad 4", "Keypad 5", "Keypad 6",    // 82-88
    "Keypad 7", "F20", "Keypad 8", "Keypad 9",                                             // 89-92
    "", "", "", "F5", "F6", "F7", "F3", "F8", "F9",                                        // 93-101
    "", "F11", "", "F13", "F16", "F14", "", "F10", "", "F12", "", "F15",                   // 102-113
    "Help", "Home", "Page Up", "Forward Delete", "F4", "End", "F2", "Page Down", "F1",      // 114-122
    "Left Arrow", "Right Arrow", "Down Arrow", "Up Arrow",                                 // 123-126
};
// Every later name depends on its position, so one missing or extra entry would shift all the
// names after it; this check stops a build whose table has the wrong length.
static_assert(std::size(kNames) == 127, "one entry per code from 0 to 126");

}  // namespace

QString keyName(std::uint16_t keyCode)
{
    // The bounds check comes before the index is used: code 126 gives "Up Arrow", 127 or 65535
    // gives a null QString, and an empty entry such as code 10 gives empty text.
    return keyCode < std::size(kNames) ? QString::fromLatin1(kNames[keyCode]) : QString();
}

}  // namespace SettingsKitUI::KeyCodeMapping
