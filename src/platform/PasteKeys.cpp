/*
 * Checks a key and its modifier flags against the paste strokes, comparing only Shift, Control,
 * Alt and Super.
 */
#include "platform/PasteKeys.h"

#include "platform/KeyEventTranslation.h"

#include <algorithm>
#include <iterator>

namespace ondral::platform::pasteKeys {

bool contains(std::uint16_t virtualKeyCode, std::uint64_t modifierFlags)
{
    // Caps lock and keypad bits are masked off, so Ctrl+V with caps lock on (0x50000) still
    // matches the clipboard stroke (0x40000).
    constexpr std::uint64_t held =
        KeyModifierFlags::shift | KeyModifierFlags::control | KeyModifierFlags::option | KeyModifierFlags::command;
    return std::any_of(std::begin(all), std::end(all), [&](const KeyStroke& stroke) {
        return platform::virtualKeyCode(stroke.key) == virtualKeyCode &&
               platform::modifierFlags(stroke.modifiers) == (modifierFlags & held);
    });
}

}  // namespace ondral::platform::pasteKeys
