// Shortcut texts: what the settings file holds for each shortcut, what the
// string-based hot-key storage keeps, and what a user may type or paste.
//
// What must hold for every text the parser reads as a hot key:
// - the hot key has the tap behaviour and no function modifier;
// - its display, symbol and shortcut texts and its description read back to
//   the same key and modifiers. Modifier keys (other than fn) are the known
//   exception: their names are also modifier words and symbols.

#include "FuzzSupport.h"

#include "HotkeyKit/HotkeyParser.h"

#include <variant>

using HotkeyKit::Hotkey;
using HotkeyKit::HotkeyBehavior;
using HotkeyKit::HotkeyParser;
using HotkeyKit::KeyCode;
using HotkeyKit::ModifierSet;
using ondral::fuzz::fail;

namespace {

bool isModifierKey(KeyCode key)
{
    return key != KeyCode::Function && key.category() && std::holds_alternative<KeyCode::ModifierKey>(*key.category());
}

void checkReadsBack(const Hotkey& hotkey, const QString& text, const char* form)
{
    const std::optional<Hotkey> back = HotkeyParser::parse(text);
    if (!back || back->key != hotkey.key || back->modifiers != hotkey.modifiers) {
        fail(QStringLiteral("the %1 \"%2\" of %3 reads back as %4")
                 .arg(QLatin1String(form), text, hotkey.debugDescription(),
                      back ? back->debugDescription() : QStringLiteral("nothing")));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = ondral::fuzz::utf8Text(data, size);
    const std::optional<Hotkey> hotkey = HotkeyParser::parse(text);
    if (!hotkey)
        return 0;
    if (hotkey->behavior != HotkeyBehavior::tap() || hotkey->modifiers.contains(ModifierSet::function)
        || hotkey->modifiers.systemModifiers() != hotkey->modifiers)
        fail(QStringLiteral("\"%1\" reads as %2").arg(text, hotkey->debugDescription()));
    if (isModifierKey(hotkey->key))
        return 0;
    checkReadsBack(*hotkey, hotkey->displayString(), "display text");
    checkReadsBack(*hotkey, hotkey->symbolString(), "symbol text");
    checkReadsBack(*hotkey, hotkey->shortcutString(), "shortcut text");
    checkReadsBack(*hotkey, hotkey->description(), "description");
    return 0;
}
