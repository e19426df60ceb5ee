/*
 * Tests HotkeyParser, which turns stored or typed shortcut text into a Hotkey. The text is either
 * modifier words joined by "+", or modifier symbols written before or after the key, with or
 * without spaces. A table records the accepted forms, aliases and refused inputs. A second test
 * checks that every display string a Hotkey produces parses back to the same key and modifiers,
 * and a third covers the lookups for single keys and symbols.
 */
#include "HotkeyKit/HotkeyParser.h"

#include <gtest/gtest.h>

#include <optional>

using namespace HotkeyKit;

namespace {

constexpr ModifierSet kCmd = ModifierSet::command;
constexpr ModifierSet kShiftCmd = ModifierSet::commandShift;

struct ParseCase {
    const char* text;
    // An empty optional means the text must be refused.
    std::optional<Hotkey> expected;
};

// The texts the application stores or falls back to, and the traps around them.
TEST(HotkeyParser, ReadsWordAndSymbolForms)
{
    // In the "+" form the last non-modifier token is the key ("cmd+a+b" gives B), modifier words
    // may follow the key, and empty tokens are skipped. Text made only of modifiers is refused,
    // but a single modifier word on its own reads as that modifier key. "Del" and "Delete" name
    // different keys. "=" and "-" must be spelled "equal" and "minus". Words separated by spaces
    // ("Cmd R", "Page Up") are refused.
    const ParseCase cases[] = {
        {"Shift+Cmd+R", Hotkey(KeyCode::R, kShiftCmd)},
        {"Ctrl+Option+Shift+Cmd+Space", Hotkey(KeyCode::Space, ModifierSet::commandOptionControlShift)},
        {"Cmd+Esc", Hotkey(KeyCode::Escape, kCmd)},
        {"Cmd+Del", Hotkey(KeyCode::ForwardDelete, kCmd)},
        {"Cmd+Delete", Hotkey(KeyCode::Delete, kCmd)},
        {"⇧⌘R", Hotkey(KeyCode::R, kShiftCmd)},
        {"⌘Space", Hotkey(KeyCode::Space, kCmd)},
        {"⌥⌘P", Hotkey(KeyCode::P, ModifierSet::commandOption)},
        {"⇧ ⌘ R", Hotkey(KeyCode::R, kShiftCmd)},
        {"⌘ Space", Hotkey(KeyCode::Space, kCmd)},
        {"⌥ ⌘ P", Hotkey(KeyCode::P, ModifierSet::commandOption)},
        {"fn", Hotkey(KeyCode::Function)},
        {"Fn", Hotkey(KeyCode::Function)},
        {"globe", Hotkey(KeyCode::Function)},
        {"func", Hotkey(KeyCode::Function)},
        // "fn" is no modifier word: it becomes the key candidate and "r" replaces it.
        {"Cmd+Fn+R", Hotkey(KeyCode::R, kCmd)},
        {"Cmd+PageUp", Hotkey(KeyCode::PageUp, kCmd)},
        {"Cmd+Pagedown", Hotkey(KeyCode::PageDown, kCmd)},
        // The display names of page up and down read back.
        {"Cmd+PgUp", Hotkey(KeyCode::PageUp, kCmd)},
        {"Option+PGDN", Hotkey(KeyCode::PageDown, ModifierSet::option)},
        {"Shift+Cmd", std::nullopt},
        {"Shift+Cmd+Option", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"+", std::nullopt},
        {"++", std::nullopt},
        {"  Cmd + Shift + R  ", Hotkey(KeyCode::R, kShiftCmd)},
        {"CMD+SHIFT+R", Hotkey(KeyCode::R, kShiftCmd)},
        {"cmd++r", Hotkey(KeyCode::R, kCmd)},
        {"+r", Hotkey(KeyCode::R)},
        // Symbols are no modifier words in the "+" form.
        {"⌘+R", Hotkey(KeyCode::R)},
        {"cmd+a+b", Hotkey(KeyCode::B, kCmd)},
        {"a+cmd", Hotkey(KeyCode::A, kCmd)},
        {"Cmd R", std::nullopt},
        {"R⌘", Hotkey(KeyCode::R, kCmd)},
        {"⌘", std::nullopt},
        {"command", Hotkey(KeyCode::Command)},
        {"A", Hotkey(KeyCode::A)},
        {"F5", Hotkey(KeyCode::F5)},
        {"⌘⏎", Hotkey(KeyCode::Return, kCmd)},
        {"⌘↩", Hotkey(KeyCode::Return, kCmd)},
        {"Cmd+Enter", Hotkey(KeyCode::Return, kCmd)},
        {"Cmd+Backspace", Hotkey(KeyCode::Delete, kCmd)},
        {"cmd+=", std::nullopt},
        {"⌘-", std::nullopt},
        {"cmd+equal", Hotkey(KeyCode::Equal, kCmd)},
        {"⌘minus", Hotkey(KeyCode::Minus, kCmd)},
        {"⌥ Page Up", std::nullopt},
        {"Shift", Hotkey(KeyCode::Shift)},
        {"\n⇧⌘R\t", Hotkey(KeyCode::R, kShiftCmd)},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.text);
        // Decodes the literals as UTF-8 so that the modifier symbols arrive intact.
        const std::optional<Hotkey> parsed = HotkeyParser::parse(QString::fromUtf8(c.text));
        // ASSERT stops this test before an empty expected value could be dereferenced below.
        ASSERT_EQ(parsed.has_value(), c.expected.has_value());
        if (parsed) {
            // Hotkey equality ignores the behaviour, so check the modifiers bit for bit too.
            EXPECT_EQ(parsed->key, c.expected->key);
            EXPECT_EQ(parsed->modifiers, c.expected->modifiers);
            // Text carries no behaviour, so each parsed hotkey is expected to use tap.
            EXPECT_EQ(parsed->behavior, HotkeyBehavior::tap());
        }
    }
}

TEST(HotkeyParser, DisplayStringsReadBackExceptTheFunctionModifierAndModifierKeys)
{
    for (KeyCode key : KeyCode::allCases()) {
        // Modifier keys other than Function are left out, matching the exception named in the
        // test's title.
        if (key.category() && std::holds_alternative<KeyCode::ModifierKey>(*key.category()) && key != KeyCode::Function)
            continue;
        for (ModifierSet modifiers : {ModifierSet::none, ModifierSet::commandShift, ModifierSet::commandOptionControlShift}) {
            // Built with holdAndRelease, so getting tap back shows that the display string does
            // not encode the behaviour.
            const Hotkey hotkey(key, modifiers, HotkeyBehavior::holdAndRelease());
            const std::optional<Hotkey> back = HotkeyParser::parse(hotkey.displayString());
            ASSERT_TRUE(back.has_value()) << qPrintable(hotkey.displayString());
            EXPECT_EQ(back->key, key) << qPrintable(hotkey.displayString());
            EXPECT_EQ(back->modifiers, modifiers) << qPrintable(hotkey.displayString());
            EXPECT_EQ(back->behavior, HotkeyBehavior::tap());
        }
    }
    // The function modifier appears in the display string but is dropped when parsed, which leaves
    // only command.
    EXPECT_EQ(HotkeyParser::parse(Hotkey(KeyCode::R, kCmd | ModifierSet::function).displayString())->modifiers, kCmd);
}

TEST(HotkeyParser, KeyLookups)
{
    // A name lookup returns the raw key number, or nullopt for an unknown name.
    EXPECT_EQ(HotkeyParser::keyCode(QStringLiteral("Space")), 49);
    EXPECT_EQ(HotkeyParser::keyCode(QStringLiteral("xyz")), std::nullopt);
    // symbol maps a raw number back to its glyph and gives nothing for keys that have no glyph.
    EXPECT_EQ(HotkeyParser::symbol(36), QStringLiteral("⏎"));
    EXPECT_EQ(HotkeyParser::symbol(10), std::nullopt);
    // Symbols of the left-hand modifier keys come first in the key order.
    EXPECT_EQ(HotkeyParser::parseKey(QStringLiteral("⌥")), KeyCode(KeyCode::Option));
    // parseKey takes key names and symbols but not modifier words such as "Cmd".
    EXPECT_EQ(HotkeyParser::parseKey(QStringLiteral("Cmd")), std::nullopt);
    // fromString gives the same results as parse, including refusing the space-separated form.
    EXPECT_EQ(Hotkey::fromString(QStringLiteral("Shift+Cmd+R")), Hotkey(KeyCode::R, kShiftCmd));
    EXPECT_EQ(Hotkey::fromString(QStringLiteral("Cmd R")), std::nullopt);
}

}  // namespace
