#pragma once

#include "HotkeyKit/Hotkey.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace HotkeyKit {

// Reads shortcut texts in two forms: words joined by "+" ("Shift+Cmd+R") and
// modifier symbols followed by a key ("⇧⌘R", "⇧ ⌘ R"). A text it cannot read
// gives no hot key; every hot key it gives has the tap behaviour and never
// the function modifier.
class HotkeyParser {
public:
    HotkeyParser() = delete;

    static std::optional<Hotkey> parse(const QString& text);
    // The "+" form on its own.
    static std::optional<Hotkey> parseWordForm(const QString& text);
    // The symbol form on its own (the text is not lower-cased).
    static std::optional<Hotkey> parseSymbolForm(const QString& text);
    // A key by name, alias or symbol, ignoring case.
    static std::optional<KeyCode> parseKey(const QString& text);
    static std::optional<std::uint16_t> keyCode(const QString& text);
    static std::optional<QString> symbol(std::uint16_t keyCode);
};

}  // namespace HotkeyKit
