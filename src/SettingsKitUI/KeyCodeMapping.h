#pragma once

#include <QString>

#include <cstdint>

namespace SettingsKitUI {

// The English names of the keys of a US keyboard by virtual key code, the
// names the keybinding recorder writes. No layout or locale is consulted.
namespace KeyCodeMapping {

// The key's name ("A", "Return", "Keypad 5", "Up Arrow", ...), or the empty
// text for a code without a name (also every code above 126).
QString keyName(std::uint16_t keyCode);

}  // namespace KeyCodeMapping

}  // namespace SettingsKitUI
