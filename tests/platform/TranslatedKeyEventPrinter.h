#pragma once

#include "platform/KeyEventTranslation.h"

#include <ios>
#include <ostream>

namespace ondral::platform {

// Readable GoogleTest output: "KeyDown 15 0x120000".
inline void PrintTo(const TranslatedKeyEvent& event, std::ostream* out)
{
    using Kind = TranslatedKeyEvent::Kind;
    *out << (event.kind == Kind::KeyDown ? "KeyDown " : event.kind == Kind::KeyUp ? "KeyUp " : "FlagsChanged ");
    if (event.keyCode)
        *out << *event.keyCode;
    else
        *out << "(no key)";
    *out << " 0x" << std::hex << event.modifierFlags << std::dec;
}

}  // namespace ondral::platform
