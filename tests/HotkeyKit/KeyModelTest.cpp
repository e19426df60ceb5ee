/*
 * Pins down HotkeyKit's key model against fixed expectations. It covers every KeyCode with its raw
 * code and three texts, and the category groups that split the keys. It covers ModifierSet texts,
 * bit conversions and set operations, and the text forms and validity rules of Hotkey. It also
 * covers the JSON layout and decoding errors of hotkeys, behaviors, identifiers and key
 * combinations. kKeyTable is the reference the first test walks in step with KeyCode::allCases(),
 * so its rows must follow declaration order, not code order.
 */
#include "HotkeyKit/CodingError.h"
#include "HotkeyKit/Hotkey.h"
#include "HotkeyKit/Json.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "support/Thrown.h"

#include <set>
#include <unordered_map>

using namespace HotkeyKit;

namespace {

// One expected key: the enum case name, the raw key code, and the name, symbol and display texts
// the key must report.
struct KeyRow {
    const char* caseName;
    std::uint16_t code;
    // The stored word, which may differ from the case name: leftArrow is stored as "left",
    // function as "fn".
    const char* name;
    const char* symbol;
    const char* displayName;
};

// Every key in declaration order with its code and three texts: the stored
// and shown forms depend on these, byte for byte.
const KeyRow kKeyTable[] = {
        {"a", 0, "a", "A", "A"},
        {"s", 1, "s", "S", "S"},
        {"d", 2, "d", "D", "D"},
        {"f", 3, "f", "F", "F"},
        {"h", 4, "h", "H", "H"},
        {"g", 5, "g", "G", "G"},
        {"z", 6, "z", "Z", "Z"},
        {"x", 7, "x", "X", "X"},
        {"c", 8, "c", "C", "C"},
        {"v", 9, "v", "V", "V"},
        {"b", 11, "b", "B", "B"},
        {"q", 12, "q", "Q", "Q"},
        {"w", 13, "w", "W", "W"},
        {"e", 14, "e", "E", "E"},
        {"r", 15, "r", "R", "R"},
        {"y", 16, "y", "Y", "Y"},
        {"t", 17, "t", "T", "T"},
        {"one", 18, "1", "1", "1"},
        {"two", 19, "2", "2", "2"},
        {"three", 20, "3", "3", "3"},
        {"four", 21, "4", "4", "4"},
        {"six", 22, "6", "6", "6"},
        {"five", 23, "5", "5", "5"},
        {"equal", 24, "equal", "EQUAL", "EQUAL"},
        {"nine", 25, "9", "9", "9"},
        {"seven", 26, "7", "7", "7"},
        {"minus", 27, "minus", "MINUS", "MINUS"},
        {"eight", 28, "8", "8", "8"},
        {"zero", 29, "0", "0", "0"},
        {"rightBracket", 30, "rightbracket", "RIGHTBRACKET", "RIGHTBRACKET"},
        {"o", 31, "o", "O", "O"},
        {"u", 32, "u", "U", "U"},
        {"leftBracket", 33, "leftbracket", "LEFTBRACKET", "LEFTBRACKET"},
        {"i", 34, "i", "I", "I"},
        {"p", 35, "p", "P", "P"},
        {"return", 36, "return", "⏎", "Return"},
        {"l", 37, "l", "L", "L"},
        {"j", 38, "j", "J", "J"},
        {"quote", 39, "quote", "QUOTE", "QUOTE"},
        {"k", 40, "k", "K", "K"},
        {"semicolon", 41, "semicolon", "SEMICOLON", "SEMICOLON"},
        {"backslash", 42, "backslash", "BACKSLASH", "BACKSLASH"},
        {"comma", 43, "comma", "COMMA", "COMMA"},
        {"slash", 44, "slash", "SLASH", "SLASH"},
        {"n", 45, "n", "N", "N"},
        {"m", 46, "m", "M", "M"},
        {"period", 47, "period", "PERIOD", "PERIOD"},
        {"tab", 48, "tab", "⇥", "Tab"},
        {"space", 49, "space", "␣", "Space"},
        {"grave", 50, "grave", "GRAVE", "GRAVE"},
        {"delete", 51, "delete", "⌫", "Delete"},
        {"escape", 53, "escape", "⎋", "Esc"},
        {"command", 55, "command", "⌘", "Cmd"},
        {"shift", 56, "shift", "⇧", "Shift"},
        {"capsLock", 57, "capslock", "⇪", "Caps"},
        {"option", 58, "option", "⌥", "Option"},
        {"control", 59, "control", "⌃", "Ctrl"},
        {"rightCommand", 54, "rightcommand", "⌘", "Cmd"},
        {"rightShift", 60, "rightshift", "⇧", "Shift"},
        {"rightOption", 61, "rightoption", "⌥", "Option"},
        {"rightControl", 62, "rightcontrol", "⌃", "Ctrl"},
        {"function", 63, "fn", "fn", "Fn"},
        {"f17", 64, "f17", "F17", "F17"},
        {"volumeUp", 72, "volumeup", "VOLUMEUP", "VOLUMEUP"},
        {"volumeDown", 73, "volumedown", "VOLUMEDOWN", "VOLUMEDOWN"},
        {"mute", 74, "mute", "MUTE", "MUTE"},
        {"f18", 79, "f18", "F18", "F18"},
        {"f19", 80, "f19", "F19", "F19"},
        {"f20", 90, "f20", "F20", "F20"},
        {"f5", 96, "f5", "F5", "F5"},
        {"f6", 97, "f6", "F6", "F6"},
        {"f7", 98, "f7", "F7", "F7"},
        {"f3", 99, "f3", "F3", "F3"},
        {"f8", 100, "f8", "F8", "F8"},
        {"f9", 101, "f9", "F9", "F9"},
        {"f11", 103, "f11", "F11", "F11"},
        {"f13", 105, "f13", "F13", "F13"},
        {"f16", 106, "f16", "F16", "F16"},
        {"f14", 107, "f14", "F14", "F14"},
        {"f10", 109, "f10", "F10", "F10"},
        {"f12", 111, "f12", "F12", "F12"},
        {"f15", 113, "f15", "F15", "F15"},
        {"help", 114, "help", "HELP", "Help"},
        {"home", 115, "home", "HOME", "Home"},
        {"pageUp", 116, "pageup", "PAGEUP", "PgUp"},
        {"forwardDelete", 117, "forwarddelete", "⌦", "Del"},
        {"f4", 118, "f4", "F4", "F4"},
        {"end", 119, "end", "END", "End"},
        {"f2", 120, "f2", "F2", "F2"},
        {"pageDown", 121, "pagedown", "PAGEDOWN", "PgDn"},
        {"f1", 122, "f1", "F1", "F1"},
        {"leftArrow", 123, "left", "←", "Left"},
        {"rightArrow", 124, "right", "→", "Right"},
        {"downArrow", 125, "down", "↓", "Down"},
        {"upArrow", 126, "up", "↑", "Up"},
        {"keypad0", 82, "keypad0", "KEYPAD0", "KEYPAD0"},
        {"keypad1", 83, "keypad1", "KEYPAD1", "KEYPAD1"},
        {"keypad2", 84, "keypad2", "KEYPAD2", "KEYPAD2"},
        {"keypad3", 85, "keypad3", "KEYPAD3", "KEYPAD3"},
        {"keypad4", 86, "keypad4", "KEYPAD4", "KEYPAD4"},
        {"keypad5", 87, "keypad5", "KEYPAD5", "KEYPAD5"},
        {"keypad6", 88, "keypad6", "KEYPAD6", "KEYPAD6"},
        {"keypad7", 89, "keypad7", "KEYPAD7", "KEYPAD7"},
        {"keypad8", 91, "keypad8", "KEYPAD8", "KEYPAD8"},
        {"keypad9", 92, "keypad9", "KEYPAD9", "KEYPAD9"},
        {"keypadDecimal", 65, "keypaddecimal", "KEYPADDECIMAL", "KEYPADDECIMAL"},
        {"keypadMultiply", 67, "keypadmultiply", "KEYPADMULTIPLY", "KEYPADMULTIPLY"},
        {"keypadPlus", 69, "keypadplus", "KEYPADPLUS", "KEYPADPLUS"},
        {"keypadClear", 71, "keypadclear", "KEYPADCLEAR", "KEYPADCLEAR"},
        {"keypadDivide", 75, "keypaddivide", "KEYPADDIVIDE", "KEYPADDIVIDE"},
        {"keypadEnter", 76, "keypadenter", "KEYPADENTER", "KEYPADENTER"},
        {"keypadMinus", 78, "keypadminus", "KEYPADMINUS", "KEYPADMINUS"},
        {"keypadEquals", 81, "keypadequals", "KEYPADEQUALS", "KEYPADEQUALS"},
};

// Turns literal JSON text into the QJsonValue that the fromJson decoders take.
QJsonValue parsed(const QByteArray& text)
{
    return json::parse(text);
}

// Runs f, which must throw a CodingError, and returns only that error's kind, so tests compare
// kinds without matching messages.
template <typename F>
CodingError::Kind codingErrorKind(F&& f)
{
    return thrown<CodingError>(std::forward<F>(f)).kind();
}

TEST(KeyCode, EveryKeyHasItsCodeAndTextsInDeclarationOrder)
{
    const auto& all = KeyCode::allCases();
    // Sizes are asserted before indexing, so a key added to the enum but not to kKeyTable stops
    // the test here instead of reading past the table.
    ASSERT_EQ(all.size(), std::size(kKeyTable));
    std::set<QString> names;
    // The table is not sorted by code: six (22) comes before five (23), and rightCommand (54)
    // follows control (59). A reordering therefore shows up as wrong codes at some index.
    for (std::size_t i = 0; i < all.size(); ++i) {
        const KeyRow& row = kKeyTable[i];
        SCOPED_TRACE(row.caseName);
        EXPECT_EQ(all[i].caseName(), QString::fromUtf8(row.caseName));
        EXPECT_EQ(all[i].rawValue(), row.code);
        EXPECT_EQ(all[i].name(), QString::fromUtf8(row.name));
        EXPECT_EQ(all[i].symbol(), QString::fromUtf8(row.symbol));
        EXPECT_EQ(all[i].displayName(), QString::fromUtf8(row.displayName));
        // The raw code must lead back to the same case, which catches two cases sharing one code.
        EXPECT_EQ(KeyCode::fromRawValue(row.code), all[i]);
        names.insert(all[i].name());
    }
    // A set drops duplicates, so its size equals the key count only if no two keys share a stored
    // name.
    EXPECT_EQ(names.size(), all.size()) << "names are distinct";
}

TEST(KeyCode, CodesThatNameNoKeyGiveNone)
{
    // Each listed number falls in a gap of kKeyTable, such as 10 between v (9) and b (11), or lies
    // beyond it, up to the uint16 maximum 65535.
    for (std::uint16_t code : {10, 52, 66, 68, 70, 77, 93, 94, 95, 102, 104, 108, 110, 112, 127, 200, 65535})
        EXPECT_FALSE(KeyCode::fromRawValue(code).has_value()) << code;
    // 54 sits out of numeric order in the declarations, yet still resolves to RightCommand.
    EXPECT_EQ(KeyCode::fromRawValue(54), KeyCode(KeyCode::RightCommand));
}

TEST(KeyCode, LookupByNameIgnoresCaseOnly)
{
    // Lookup compares against the stored name regardless of case: "PAGEUP" finds pageup and "Left"
    // finds left.
    EXPECT_EQ(KeyCode::fromName(QStringLiteral("PAGEUP")), KeyCode(KeyCode::PageUp));
    EXPECT_EQ(KeyCode::fromName(QStringLiteral("Left")), KeyCode(KeyCode::LeftArrow));
    EXPECT_EQ(KeyCode::fromName(QStringLiteral("1")), KeyCode(KeyCode::One));
    // None of these match: display names ("pgup" for PgUp, "Cmd"), case names ("leftarrow"), text
    // with a trailing space, or the empty string.
    for (const char* text : {"pgup", "leftarrow", "escape ", "", "Cmd"})
        EXPECT_FALSE(KeyCode::fromName(QString::fromUtf8(text)).has_value()) << text;
}

TEST(KeyCode, ExactlyTwentySevenKeysAreUsableWithoutModifiers)
{
    std::set<QString> usable;
    for (KeyCode key : KeyCode::allCases()) {
        if (key.isUsableWithoutModifiers())
            usable.insert(key.name());
    }
    std::set<QString> expected{"delete", "escape", "fn", "volumeup", "volumedown", "mute", "forwarddelete"};
    // Seven named keys plus f1 through f20 make the twenty-seven of the test name; every other key
    // needs a modifier.
    for (int i = 1; i <= 20; ++i)
        expected.insert(QStringLiteral("f%1").arg(i));
    EXPECT_EQ(usable, expected);
}

TEST(KeyCode, GroupsHoldEveryKeyOnceAndNameThemByTheirRawValues)
{
    std::multiset<std::uint16_t> grouped;
    // Generic lambda that takes the group type as a tag. It checks the group's case count, records
    // each member's KeyCode raw value, and checks that the group's own raw value leads back to the
    // same member.
    auto collect = [&]<typename Group>(std::type_identity<Group>, std::size_t expectedCount) {
        EXPECT_EQ(Group::allCases().size(), expectedCount);
        for (const Group& g : Group::allCases()) {
            grouped.insert(g.keyCode().rawValue());
            EXPECT_EQ(Group::fromRawValue(g.rawValue()), g);
        }
    };
    collect(std::type_identity<KeyCode::Letter>{}, 26);
    collect(std::type_identity<KeyCode::Digit>{}, 10);
    collect(std::type_identity<KeyCode::FunctionKey>{}, 20);
    collect(std::type_identity<KeyCode::NavigationKey>{}, 8);
    collect(std::type_identity<KeyCode::EditingKey>{}, 8);
    collect(std::type_identity<KeyCode::MediaKey>{}, 3);
    collect(std::type_identity<KeyCode::SymbolKey>{}, 11);
    collect(std::type_identity<KeyCode::ModifierKey>{}, 9);
    collect(std::type_identity<KeyCode::KeypadKey>{}, 18);
    // The counts add up to 26+10+20+8+8+3+11+9+18 = 113, the number of rows in kKeyTable. With
    // equal multiset and set sizes no key is in two groups, so every key is in exactly one.
    EXPECT_EQ(grouped.size(), 113u);
    EXPECT_EQ(std::set<std::uint16_t>(grouped.begin(), grouped.end()).size(), 113u);

    // Group raw values compare case-sensitively: the case name "pageUp" fails while the stored
    // "pageup" matches, unlike KeyCode::fromName.
    EXPECT_FALSE(KeyCode::NavigationKey::fromRawValue(QStringLiteral("pageUp")).has_value());
    EXPECT_EQ(KeyCode::NavigationKey::fromRawValue(QStringLiteral("pageup"))->keyCode(), KeyCode(KeyCode::PageUp));
    EXPECT_EQ(KeyCode::NavigationKey::fromRawValue(QStringLiteral("left"))->keyCode(), KeyCode(KeyCode::LeftArrow));
    // FunctionKey raw values are the numbers 1 to 20, so 0 and 21 fall outside, and 13 names F13,
    // whose key code is 105.
    EXPECT_FALSE(KeyCode::FunctionKey::fromRawValue(0).has_value());
    EXPECT_FALSE(KeyCode::FunctionKey::fromRawValue(21).has_value());
    EXPECT_EQ(KeyCode::FunctionKey::fromRawValue(13)->keyCode(), KeyCode(KeyCode::F13));
    // A group member keeps the key's case name: the modifier whose raw value is "fn" reports the
    // case name "function".
    EXPECT_EQ(KeyCode::ModifierKey::fromRawValue(QStringLiteral("fn"))->caseName(), QStringLiteral("function"));
    // Digits start at zero, and their raw value is a string, not a number.
    EXPECT_EQ(KeyCode::Digit::allCases().front().rawValue(), QStringLiteral("0"));
}

TEST(KeyCode, CategoryNamesTheGroupAndCase)
{
    // category() returns an optional variant over the group types; value() here requires every
    // tested key to have one.
    auto category = [](KeyCode key) { return key.category().value(); };
    const auto left = category(KeyCode::LeftArrow);
    ASSERT_TRUE(std::holds_alternative<KeyCode::NavigationKey>(left));
    EXPECT_EQ(std::get<KeyCode::NavigationKey>(left).caseName(), QStringLiteral("left"));
    // Space counts as an editing key, not a symbol key.
    EXPECT_TRUE(std::holds_alternative<KeyCode::EditingKey>(category(KeyCode::Space)));
    EXPECT_EQ(std::get<KeyCode::ModifierKey>(category(KeyCode::Function)).rawValue(), QStringLiteral("fn"));
    EXPECT_EQ(std::get<KeyCode::KeypadKey>(category(KeyCode::KeypadEnter)).rawValue(), QStringLiteral("keypadenter"));
    EXPECT_EQ(std::get<KeyCode::SymbolKey>(category(KeyCode::Grave)).caseName(), QStringLiteral("grave"));
}

TEST(KeyCode, CodedAsItsNumberAndRefusesCodesThatNameNoKey)
{
    // A KeyCode is written as its bare raw number: R is 15.
    EXPECT_EQ(KeyCode(KeyCode::R).toJson(), QJsonValue(15));
    EXPECT_EQ(KeyCode::fromJson(15), KeyCode(KeyCode::R));
    // 10 is a number of the right type that names no key, so it is corrupted data; a string or a
    // negative number is the wrong type.
    EXPECT_EQ(codingErrorKind([] { KeyCode::fromJson(10); }), CodingError::Kind::DataCorrupted);
    EXPECT_EQ(codingErrorKind([] { KeyCode::fromJson(QStringLiteral("r")); }), CodingError::Kind::TypeMismatch);
    EXPECT_EQ(codingErrorKind([] { KeyCode::fromJson(-1); }), CodingError::Kind::TypeMismatch);
    // Groups are coded by their string raw value instead. The uppercase symbol "A" is not a
    // letter's raw value, so it counts as corrupted data rather than a type mismatch.
    EXPECT_EQ(KeyCode::NavigationKey::fromJson(QStringLiteral("home")).keyCode(), KeyCode(KeyCode::Home));
    EXPECT_EQ(codingErrorKind([] { KeyCode::Letter::fromJson(QStringLiteral("A")); }), CodingError::Kind::DataCorrupted);
}

// Expected outputs of one ModifierSet: symbol text, word text, debug text, event flag bits and the
// carbonModifiers value.
struct ModifierRow {
    ModifierSet set;
    const char* symbols;
    const char* words;
    const char* debug;
    std::uint64_t eventFlags;
    std::uint32_t carbon;
};

TEST(ModifierSet, TextsAndConversionsFollowTheFixedOrder)
{
    // Texts list members in the order Ctrl, Option, Shift, Cmd, Fn, whatever order the bits have.
    // ModifierSet(31) holds all five. Fn adds to the event flags but nothing to carbonModifiers,
    // as the function row shows.
    const ModifierRow rows[] = {
        {ModifierSet::none, "", "", "ModifierSet(none)", 0, 0},
        {ModifierSet::commandShift, "⇧⌘", "Shift+Cmd", "ModifierSet(Shift+Cmd)", 0x120000, 0x300},
        {ModifierSet::function, "fn", "Fn", "ModifierSet(Fn)", 0x800000, 0},
        {ModifierSet(31), "⌃⌥⇧⌘fn", "Ctrl+Option+Shift+Cmd+Fn", "ModifierSet(Ctrl+Option+Shift+Cmd+Fn)", 0x9E0000, 0x1B00},
        {ModifierSet::optionShift, "⌥⇧", "Option+Shift", "ModifierSet(Option+Shift)", 0xA0000, 0xA00},
        // Bits beyond the five members are ignored by every text and conversion.
        {ModifierSet(1 | 64 | 1024), "⌘", "Cmd", "ModifierSet(Cmd)", 0x100000, 0x100},
    };
    for (const ModifierRow& row : rows) {
        SCOPED_TRACE(row.words);
        EXPECT_EQ(row.set.symbolString(), QString::fromUtf8(row.symbols));
        EXPECT_EQ(row.set.displayString(), QString::fromUtf8(row.words));
        EXPECT_EQ(row.set.debugDescription(), QString::fromUtf8(row.debug));
        EXPECT_EQ(row.set.eventModifierFlags().rawValue, row.eventFlags);
        EXPECT_EQ(row.set.carbonModifiers(), row.carbon);
    }
    // description() is the symbol text, except for the empty set, which reads "No modifiers".
    EXPECT_EQ(ModifierSet::none.description(), QStringLiteral("No modifiers"));
    EXPECT_EQ(ModifierSet::commandShift.description(), QStringLiteral("⇧⌘"));
    // Unknown bits vanish from texts and conversions but stay in the raw value, so 1|64 differs
    // from command alone.
    EXPECT_NE(ModifierSet(1 | 64), ModifierSet::command) << "unknown bits count in equality";
}

TEST(ModifierSet, FromEventFlagsDropsLockPadHelpAndDeviceBits)
{
    using F = EventModifierFlags;
    // Only the five members survive: caps lock alone maps to the empty set.
    EXPECT_EQ(ModifierSet::fromEventModifierFlags({F::capsLock}), ModifierSet::none);
    EXPECT_EQ(ModifierSet::fromEventModifierFlags({F::command | F::option | F::capsLock}), ModifierSet::commandOption);
    // Numeric pad, help and the raw 0x100 bit are all dropped, leaving function and control.
    EXPECT_EQ(ModifierSet::fromEventModifierFlags({F::numericPad | F::help | 0x100 | F::function | F::control}),
              ModifierSet::function | ModifierSet::control);
}

TEST(ModifierSet, OptionSetAlgebra)
{
    ModifierSet set = ModifierSet::command;
    // insert reports whether the member was new, so the second insert of shift returns false and
    // changes nothing.
    EXPECT_TRUE(set.insert(ModifierSet::shift));
    EXPECT_FALSE(set.insert(ModifierSet::shift));
    EXPECT_EQ(set, ModifierSet::commandShift);
    // remove returns what it actually removed. Option is absent, so the result is nullopt.
    // Removing commandOption from commandShift takes only command, returns it, and leaves shift.
    EXPECT_EQ(set.remove(ModifierSet::option), std::nullopt);
    EXPECT_EQ(set.remove(ModifierSet::commandOption), ModifierSet::command);
    EXPECT_EQ(set, ModifierSet::shift);
    // update returns the part already present (shift) and then holds the union, optionShift.
    EXPECT_EQ(set.update(ModifierSet::optionShift), ModifierSet::shift);
    EXPECT_EQ(set, ModifierSet::optionShift);
    EXPECT_EQ(ModifierSet::commandOptionShift - ModifierSet::option, ModifierSet::commandShift);
    // Symmetric difference cancels the shared option, leaving command and shift, whose raw value 9
    // is also what commandShift encodes to below.
    EXPECT_EQ(ModifierSet::commandOption ^ ModifierSet::optionShift, ModifierSet(9));
    EXPECT_TRUE(ModifierSet::command.isSubset(ModifierSet::commandShift));
    EXPECT_TRUE(ModifierSet::commandOptionControlShift.isSuperset(ModifierSet::commandControl));
    EXPECT_TRUE(ModifierSet::command.isDisjoint(ModifierSet::optionShift));
    // JSON carries the raw bit value.
    EXPECT_EQ(ModifierSet::fromJson(9), ModifierSet::commandShift);
    EXPECT_EQ(ModifierSet::commandShift.toJson(), QJsonValue(9));
}

// Expected texts of one Hotkey: displayString, symbolString, shortcutString and description, in
// that order.
struct TextRow {
    Hotkey hotkey;
    const char* display;
    const char* symbols;
    const char* shortcut;
    const char* description;
};

// What people read on Linux: the keys as a PC keyboard labels them, while
// the stored form keeps its words.
TEST(Hotkey, KeyLabelsNameTheKeysAsAPcKeyboardDoes)
{
    const struct {
        Hotkey hotkey;
        const char* labels;
    } rows[] = {
        {Hotkey(KeyCode::R, ModifierSet::commandShift), "Shift+Super+R"},
        {Hotkey(KeyCode::P, ModifierSet::commandOption), "Alt+Super+P"},
        {Hotkey(KeyCode::D, ModifierSet::control | ModifierSet::option), "Ctrl+Alt+D"},
        {Hotkey(KeyCode::Space, ModifierSet::commandOptionControlShift), "Ctrl+Alt+Shift+Super+Space"},
        {Hotkey(KeyCode::Return, ModifierSet::control), "Ctrl+Enter"},
        {Hotkey(KeyCode::Delete, ModifierSet::option), "Alt+Backspace"},
        {Hotkey(KeyCode::ForwardDelete, ModifierSet::command), "Super+Delete"},
        {Hotkey(KeyCode::Help, ModifierSet::shift), "Shift+Insert"},
        {Hotkey(KeyCode::PageUp, ModifierSet::command), "Super+Page Up"},
        {Hotkey(KeyCode::F5, ModifierSet::function), "Fn+F5"},
        {Hotkey(KeyCode::Escape), "Esc"},
        {Hotkey(KeyCode::Command, ModifierSet::option), "Alt+Super"},
    };
    // PC labels: Cmd reads Super, Option reads Alt, Return reads Enter, Delete reads Backspace,
    // forward delete reads Delete and help reads Insert. Modifiers come in the order Ctrl, Alt,
    // Shift, Super, before the key.
    for (const auto& row : rows)
        EXPECT_EQ(row.hotkey.keyLabels(), QString::fromUtf8(row.labels));
    // ModifierSet gives the same labels as a list, unjoined.
    EXPECT_EQ(ModifierSet::commandShift.keyLabels(), (QStringList{"Shift", "Super"}));
    // keyLabels only changes what is shown; displayString keeps the Cmd and Option words of the
    // stored form.
    EXPECT_EQ(Hotkey(KeyCode::R, ModifierSet::commandShift).displayString(), QStringLiteral("Shift+Cmd+R")) << "stored as before";
}

TEST(Hotkey, FourTextForms)
{
    // displayString joins words with '+'. symbolString puts a space between the modifier symbols
    // and the key symbol, with no space when there are no modifiers. shortcutString uses lowercase
    // names with alt for Option and leaves out fn, so Fn+F5 gives just f5. description is the
    // symbols with no space.
    const TextRow rows[] = {
        {Hotkey(KeyCode::R, ModifierSet::commandShift), "Shift+Cmd+R", "⇧⌘ R", "shift+command+r", "⇧⌘R"},
        {Hotkey(KeyCode::Space, ModifierSet::control | ModifierSet::option), "Ctrl+Option+Space", "⌃⌥ ␣", "control+alt+space", "⌃⌥␣"},
        {Hotkey(KeyCode::PageUp, ModifierSet::command), "Cmd+PgUp", "⌘ PAGEUP", "command+pageup", "⌘PAGEUP"},
        {Hotkey(KeyCode::F5, ModifierSet::function), "Fn+F5", "fn F5", "f5", "fnF5"},
        {Hotkey(KeyCode::Escape), "Esc", "⎋", "escape", "⎋"},
        {Hotkey(KeyCode::R, ModifierSet::command | ModifierSet::function), "Cmd+Fn+R", "⌘fn R", "command+r", "⌘fnR"},
    };
    for (const TextRow& row : rows) {
        SCOPED_TRACE(row.display);
        EXPECT_EQ(row.hotkey.displayString(), QString::fromUtf8(row.display));
        EXPECT_EQ(row.hotkey.symbolString(), QString::fromUtf8(row.symbols));
        EXPECT_EQ(row.hotkey.shortcutString(), QString::fromUtf8(row.shortcut));
        EXPECT_EQ(row.hotkey.description(), QString::fromUtf8(row.description));
    }
    // debugDescription names the key by case name and the modifiers by their description, adds the
    // behavior, and quotes description() as display.
    EXPECT_EQ(Hotkey(KeyCode::R, ModifierSet::commandShift).debugDescription(),
              QStringLiteral("Hotkey(key: r, modifiers: ⇧⌘, behavior: tap, display: \"⇧⌘R\")"));
    // With no modifiers the field reads "No modifiers", and a repeat shows its interval.
    EXPECT_EQ(Hotkey(KeyCode::LeftArrow, ModifierSet::none, HotkeyBehavior::repeat(0.5)).debugDescription(),
              QStringLiteral("Hotkey(key: leftArrow, modifiers: No modifiers, behavior: repeat(interval: 0.5), display: \"←\")"));
}

TEST(Hotkey, EqualityAndHashingIgnoreTheBehaviour)
{
    const Hotkey tap(KeyCode::R, ModifierSet::command);
    const Hotkey hold(KeyCode::R, ModifierSet::command, HotkeyBehavior::holdAndRelease());
    // Behavior takes no part in Hotkey equality, so a tap and a hold on Cmd+R are equal and hash
    // alike.
    EXPECT_EQ(tap, hold);
    EXPECT_NE(tap, Hotkey(KeyCode::R, ModifierSet::commandShift));
    std::unordered_map<Hotkey, int> table;
    table[tap] = 1;
    // The second assignment finds the first key and overwrites its value, leaving one entry.
    table[hold] = 2;
    EXPECT_EQ(table.size(), 1u);

    EXPECT_EQ(HotkeyBehavior::repeat(0.5), HotkeyBehavior::repeat(0.5));
    EXPECT_NE(HotkeyBehavior::repeat(0.5), HotkeyBehavior::repeat(1.0));
    // repeat(0.0) is still a repeat and does not equal tap.
    EXPECT_NE(HotkeyBehavior::repeat(0.0), HotkeyBehavior::tap());
    // 0.0 and -0.0 compare equal as doubles, so their hashes must agree too for hashing to stay
    // consistent with equality.
    EXPECT_EQ(std::hash<HotkeyBehavior>()(HotkeyBehavior::repeat(0.0)), std::hash<HotkeyBehavior>()(HotkeyBehavior::repeat(-0.0)));
    // An identifier built from a C string equals one built from the same QString.
    EXPECT_EQ(HotkeyIdentifier("app.ondral.push-to-talk"), HotkeyIdentifier(QStringLiteral("app.ondral.push-to-talk")));
}

TEST(Hotkey, ValidityNeedsAModifierTheSystemSeesUnlessTheKeyStandsAlone)
{
    // Function and F5 are among the keys usable without modifiers, so each may stand alone.
    EXPECT_TRUE(Hotkey(KeyCode::Function).isValid());
    EXPECT_TRUE(Hotkey(KeyCode::F5).isValid());
    EXPECT_FALSE(Hotkey(KeyCode::A).isValid());
    EXPECT_TRUE(Hotkey(KeyCode::A, ModifierSet::shift).isValid());
    // Neither Fn nor the unknown bit 64 counts as a modifier for validity, while the control flag
    // converted from EventModifierFlags does.
    EXPECT_FALSE(Hotkey(KeyCode::A, ModifierSet::function).isValid());
    EXPECT_FALSE(Hotkey(KeyCode::A, ModifierSet(64)).isValid());
    EXPECT_TRUE(Hotkey(KeyCode::A, EventModifierFlags{EventModifierFlags::control}).isValid());
}

TEST(HotkeyBehavior, DisplayNames)
{
    EXPECT_EQ(HotkeyBehavior::tap().displayName(), QStringLiteral("Tap"));
    EXPECT_EQ(HotkeyBehavior::holdAndRelease().displayName(), QStringLiteral("Hold & Release"));
    // The interval prints in shortest form but keeps ".0" on whole numbers, and very small values
    // switch to exponent notation: 0.00001 prints as 1e-05.
    EXPECT_EQ(HotkeyBehavior::repeat(0.5).displayName(), QStringLiteral("Repeat (every 0.5s)"));
    EXPECT_EQ(HotkeyBehavior::repeat(1.0).displayName(), QStringLiteral("Repeat (every 1.0s)"));
    EXPECT_EQ(HotkeyBehavior::repeat(0.00001).displayName(), QStringLiteral("Repeat (every 1e-05s)"));
}

TEST(HotkeyJson, WrittenInDeclarationOrderAndReadBack)
{
    const Hotkey hotkey(KeyCode::R, ModifierSet::commandShift);
    // Fields appear as key, modifiers, behavior. The behavior is an object with one key naming the
    // case, whose value holds the case's parameters and is empty for tap. Cmd+Shift+R gives key 15
    // and modifiers 9.
    EXPECT_EQ(hotkey.toJsonText(), QByteArray(R"({"key":15,"modifiers":9,"behavior":{"tap":{}}})"));
    EXPECT_EQ(HotkeyBehavior::repeat(0.25).toJsonText(), QByteArray(R"({"repeat":{"interval":0.25}})"));
    EXPECT_EQ(HotkeyBehavior::holdAndRelease().toJsonText(), QByteArray(R"({"holdAndRelease":{}})"));
    EXPECT_EQ(HotkeyIdentifier("app.ondral.push-to-talk").toJsonText(), QByteArray(R"({"value":"app.ondral.push-to-talk"})"));
    // A KeyCombination has the same key and modifiers, but no behavior.
    EXPECT_EQ(KeyCombination(KeyCode::Space, ModifierSet::command).toJsonText(), QByteArray(R"({"key":49,"modifiers":1})"));

    const Hotkey repeat(KeyCode::LeftArrow, ModifierSet::option, HotkeyBehavior::repeat(0.25));
    const Hotkey back = Hotkey::fromJsonText(repeat.toJsonText());
    EXPECT_EQ(back, repeat);
    // Hotkey equality ignores the behavior, so the round trip of the repeat interval is checked on
    // its own.
    EXPECT_EQ(back.behavior, repeat.behavior);
    // Unknown fields next to value are ignored.
    EXPECT_EQ(HotkeyIdentifier::fromJson(parsed(R"({"value":"x","other":1})")).value, QStringLiteral("x"));
    EXPECT_EQ(KeyCombination::fromJson(parsed(R"({"key":49,"modifiers":1})")), KeyCombination(KeyCode::Space, ModifierSet::command));
}

TEST(HotkeyJson, DecodingFailures)
{
    struct Case {
        const char* json;
        CodingError::Kind kind;
    };
    // Each case changes one thing in a good hotkey. A missing behavior is a missing key, and so is
    // a repeat without an interval. Code 10 is corrupted data, as is text cut off mid-object. A
    // string key, a behavior with zero or two case keys, and a tap payload that is not an object
    // are type mismatches.
    const Case cases[] = {
        {R"({"key":15,"modifiers":9})", CodingError::Kind::KeyNotFound},
        {R"({"key":10,"modifiers":9,"behavior":{"tap":{}}})", CodingError::Kind::DataCorrupted},
        {R"({"key":"r","modifiers":9,"behavior":{"tap":{}}})", CodingError::Kind::TypeMismatch},
        {R"({"key":15,"modifiers":9,"behavior":{}})", CodingError::Kind::TypeMismatch},
        {R"({"key":15,"modifiers":9,"behavior":{"tap":{},"repeat":{"interval":1}}})", CodingError::Kind::TypeMismatch},
        {R"({"key":15,"modifiers":9,"behavior":{"repeat":{}}})", CodingError::Kind::KeyNotFound},
        {R"({"key":15,"modifiers":9,"behavior":{"tap":1}})", CodingError::Kind::TypeMismatch},
        {R"({"key":15)", CodingError::Kind::DataCorrupted},
    };
    for (const Case& c : cases)
        EXPECT_EQ(codingErrorKind([&] { Hotkey::fromJsonText(c.json); }), c.kind) << c.json;

    // An empty behavior object is reported by its wrong count of keys.
    EXPECT_EQ(thrown<CodingError>([] { HotkeyBehavior::fromJson(parsed("{}")); }).description(),
              QStringLiteral("Invalid number of keys found, expected one."));
    // Extra fields inside the tap payload are ignored.
    EXPECT_EQ(HotkeyBehavior::fromJson(parsed(R"({"tap":{"x":1}})")), HotkeyBehavior::tap());
}

TEST(KeyCombination, TextsAndFlags)
{
    const KeyCombination combination(KeyCode::Space, ModifierSet::command);
    // debugDescription uses the key's stored name and the modifier debug text; description is the
    // symbols with no space.
    EXPECT_EQ(combination.debugDescription(), QStringLiteral("KeyCombination(space, ModifierSet(Cmd))"));
    EXPECT_EQ(combination.description(), QStringLiteral("⌘␣"));
    EXPECT_TRUE(combination.hasModifiers());
    // keyCode() returns the raw number, 49 for space.
    EXPECT_EQ(combination.keyCode(), 49);
    // Built from event flags, caps lock is dropped, so the result equals the plain command
    // combination.
    EXPECT_EQ(KeyCombination(KeyCode::Space, EventModifierFlags{EventModifierFlags::command | EventModifierFlags::capsLock}),
              combination);
}

}  // namespace
