/*
 * Gives each virtual key code its names, symbols, labels and JSON form, and sorts the keys into
 * groups. kKeys lists every key with its case name, and indexByCode inverts that list into a
 * lookup by code. entryOf, isLetter and isFunctionKey read that lookup, so a KeyCode must hold a
 * code that has a row. A separate table per group, defined by a macro, backs the KeyGroup
 * template, which is compiled here for nine tags. category() searches those groups in a fixed
 * order.
 */
#include "HotkeyKit/KeyCode.h"

#include "HotkeyKit/CodingError.h"
#include "HotkeyKit/Json.h"


#include <array>
#include <span>

namespace HotkeyKit {

namespace {

// Pairs a code with its case name: the text caseName() returns and the text isLetter and
// isFunctionKey inspect.
struct KeyEntry {
    KeyCode::Value key;
    const char* caseName;
};

// Declaration order: the order of allCases() and of every lookup that walks the keys.
constexpr KeyEntry kKeys[] = {
    {KeyCode::A, "a"}, {KeyCode::S, "s"}, {KeyCode::D, "d"}, {KeyCode::F, "f"}, {KeyCode::H, "h"},
    {KeyCode::G, "g"}, {KeyCode::Z, "z"}, {KeyCode::X, "x"}, {KeyCode::C, "c"}, {KeyCode::V, "v"},
    {KeyCode::B, "b"}, {KeyCode::Q, "q"}, {KeyCode::W, "w"}, {KeyCode::E, "e"}, {KeyCode::R, "r"},
    {KeyCode::Y, "y"}, {KeyCode::T, "t"}, {KeyCode::One, "one"}, {KeyCode::Two, "two"},
    {KeyCode::Three, "three"}, {KeyCode::Four, "four"}, {KeyCode::Six, "six"}, {KeyCode::Five, "five"},
    {KeyCode::Equal, "equal"}, {KeyCode::Nine, "nine"}, {KeyCode::Seven, "seven"}, {KeyCode::Minus, "minus"},
    {KeyCode::Eight, "eight"}, {KeyCode::Zero, "zero"}, {KeyCode::RightBracket, "rightBracket"},
    {KeyCode::O, "o"}, {KeyCode::U, "u"}, {KeyCode::LeftBracket, "leftBracket"}, {KeyCode::I, "i"},
    {KeyCode::P, "p"}, {KeyCode::Return, "return"}, {KeyCode::L, "l"}, {KeyCode::J, "j"},
    {KeyCode::Quote, "quote"}, {KeyCode::K, "k"}, {KeyCode::Semicolon, "semicolon"},
    {KeyCode::Backslash, "backslash"}, {KeyCode::Comma, "comma"}, {KeyCode::Slash, "slash"},
    {KeyCode::N, "n"}, {KeyCode::M, "m"}, {KeyCode::Period, "period"}, {KeyCode::Tab, "tab"},
    {KeyCode::Space, "space"}, {KeyCode::Grave, "grave"}, {KeyCode::Delete, "delete"},
    {KeyCode::Escape, "escape"}, {KeyCode::Command, "command"}, {KeyCode::Shift, "shift"},
    {KeyCode::CapsLock, "capsLock"}, {KeyCode::Option, "option"}, {KeyCode::Control, "control"},
    {KeyCode::RightCommand, "rightCommand"}, {KeyCode::RightShift, "rightShift"},
    {KeyCode::RightOption, "rightOption"}, {KeyCode::RightControl, "rightControl"},
    {KeyCode::Function, "function"}, {KeyCode::F17, "f17"}, {KeyCode::VolumeUp, "volumeUp"},
    {KeyCode::VolumeDown, "volumeDown"}, {KeyCode::Mute, "mute"}, {KeyCode::F18, "f18"},
    {KeyCode::F19, "f19"}, {KeyCode::F20, "f20"}, {KeyCode::F5, "f5"}, {KeyCode::F6, "f6"},
    {KeyCode::F7, "f7"}, {KeyCode::F3, "f3"}, {KeyCode::F8, "f8"}, {KeyCode::F9, "f9"},
    {KeyCode::F11, "f11"}, {KeyCode::F13, "f13"}, {KeyCode::F16, "f16"}, {KeyCode::F14, "f14"},
    {KeyCode::F10, "f10"}, {KeyCode::F12, "f12"}, {KeyCode::F15, "f15"}, {KeyCode::Help, "help"},
    {KeyCode::Home, "home"}, {KeyCode::PageUp, "pageUp"}, {KeyCode::ForwardDelete, "forwardDelete"},
    {KeyCode::F4, "f4"}, {KeyCode::End, "end"}, {KeyCode::F2, "f2"}, {KeyCode::PageDown, "pageDown"},
    {KeyCode::F1, "f1"}, {KeyCode::LeftArrow, "leftArrow"}, {KeyCode::RightArrow, "rightArrow"},
    {KeyCode::DownArrow, "downArrow"}, {KeyCode::UpArrow, "upArrow"}, {KeyCode::Keypad0, "keypad0"},
    {KeyCode::Keypad1, "keypad1"}, {KeyCode::Keypad2, "keypad2"}, {KeyCode::Keypad3, "keypad3"},
    {KeyCode::Keypad4, "keypad4"}, {KeyCode::Keypad5, "keypad5"}, {KeyCode::Keypad6, "keypad6"},
    {KeyCode::Keypad7, "keypad7"}, {KeyCode::Keypad8, "keypad8"}, {KeyCode::Keypad9, "keypad9"},
    {KeyCode::KeypadDecimal, "keypadDecimal"}, {KeyCode::KeypadMultiply, "keypadMultiply"},
    {KeyCode::KeypadPlus, "keypadPlus"}, {KeyCode::KeypadClear, "keypadClear"},
    {KeyCode::KeypadDivide, "keypadDivide"}, {KeyCode::KeypadEnter, "keypadEnter"},
    {KeyCode::KeypadMinus, "keypadMinus"}, {KeyCode::KeypadEquals, "keypadEquals"},
};
// The count pins the table: adding or dropping a row without changing this number stops the build.
static_assert(std::size(kKeys) == 113);

// The largest code any row may hold. indexByCode's table has 127 slots, so a row with a higher
// code would index past it.
constexpr std::size_t kHighestCode = 126;

// Index into kKeys by virtual key code; -1 where the code names no key.
const std::array<int, kHighestCode + 1>& indexByCode()
{
    // Built once, on first call. Every slot starts at -1, so codes with no row stay marked as
    // naming no key.
    static const auto table = [] {
        std::array<int, kHighestCode + 1> t;
        t.fill(-1);
        for (std::size_t i = 0; i < std::size(kKeys); ++i)
            t[kKeys[i].key] = static_cast<int>(i);
        return t;
    }();
    return table;
}

// There is no range or -1 check, so the key's code must have a row. KeyCode values from
// fromRawValue do.
const KeyEntry& entryOf(KeyCode key)
{
    return kKeys[indexByCode()[key.rawValue()]];
}

// A letter has a case name of one lowercase character: "r" passes, and "return" fails at its
// second character.
bool isLetter(KeyCode key)
{
    const char* name = entryOf(key).caseName;
    return name[0] >= 'a' && name[0] <= 'z' && name[1] == '\0';
}

// Matches "f" followed by a digit 1 to 9: "f1" and "f17" pass. "function" (second character 'u')
// and the letter "f" (second character the terminator) do not.
bool isFunctionKey(KeyCode key)
{
    const char* name = entryOf(key).caseName;
    return name[0] == 'f' && name[1] >= '1' && name[1] <= '9';
}

// One row of a group table. Row order is the group's case order and, for integer raw values, gives
// the value.
struct GroupEntry {
    const char* caseName;
    KeyCode::Value key;
};

}  // namespace

// ---- KeyCode ----

std::optional<KeyCode> KeyCode::fromRawValue(std::uint16_t rawValue)
{
    // The range test comes first, so the table is never indexed past 126; 200 is refused before
    // any lookup.
    if (rawValue > kHighestCode || indexByCode()[rawValue] < 0)
        return std::nullopt;
    return KeyCode(static_cast<Value>(rawValue));
}

// Compares the lowered input with name(), not the case name. "PageUp" and "pageup" find PageUp,
// "0" finds Zero, and "left" finds LeftArrow, while "leftArrow" finds nothing. The first match in
// table order wins.
std::optional<KeyCode> KeyCode::fromName(const QString& name)
{
    const QString lowered = name.toLower();
    for (KeyCode key : allCases()) {
        if (key.name() == lowered)
            return key;
    }
    return std::nullopt;
}

// Built once, in kKeys order.
const std::vector<KeyCode>& KeyCode::allCases()
{
    static const std::vector<KeyCode> all = [] {
        std::vector<KeyCode> keys;
        for (const KeyEntry& e : kKeys)
            keys.emplace_back(e.key);
        return keys;
    }();
    return all;
}

QString KeyCode::caseName() const
{
    return QLatin1String(entryOf(*this).caseName);
}

// Digits become numerals, the arrows drop "Arrow", and Function becomes "fn". Any other key gives
// its case name lowered: "pageUp" gives "pageup".
QString KeyCode::name() const
{
    switch (value_) {
    case Zero: return QStringLiteral("0");
    case One: return QStringLiteral("1");
    case Two: return QStringLiteral("2");
    case Three: return QStringLiteral("3");
    case Four: return QStringLiteral("4");
    case Five: return QStringLiteral("5");
    case Six: return QStringLiteral("6");
    case Seven: return QStringLiteral("7");
    case Eight: return QStringLiteral("8");
    case Nine: return QStringLiteral("9");
    case Function: return QStringLiteral("fn");
    case LeftArrow: return QStringLiteral("left");
    case RightArrow: return QStringLiteral("right");
    case DownArrow: return QStringLiteral("down");
    case UpArrow: return QStringLiteral("up");
    default: return caseName().toLower();
    }
}

// Letters give their name upper-cased ("r" gives "R"), and left and right modifier keys share one
// symbol. An unlisted key also gives its name upper-cased: F5 gives "F5", Zero gives "0".
QString KeyCode::symbol() const
{
    if (isLetter(*this))
        return name().toUpper();
    switch (value_) {
    case Return: return QStringLiteral("⏎");
    case Tab: return QStringLiteral("⇥");
    case Space: return QStringLiteral("␣");
    case Delete: return QStringLiteral("⌫");
    case Escape: return QStringLiteral("⎋");
    case Command:
    case RightCommand: return QStringLiteral("⌘");
    case Shift:
    case RightShift: return QStringLiteral("⇧");
    case CapsLock: return QStringLiteral("⇪");
    case Option:
    case RightOption: return QStringLiteral("⌥");
    case Control:
    case RightControl: return QStringLiteral("⌃");
    case Function: return QStringLiteral("fn");
    case ForwardDelete: return QStringLiteral("⌦");
    case LeftArrow: return QStringLiteral("←");
    case RightArrow: return QStringLiteral("→");
    case DownArrow: return QStringLiteral("↓");
    case UpArrow: return QStringLiteral("↑");
    default: return name().toUpper();
    }
}

// Only these keys differ from displayName: Return gives "Enter" rather than "Return", Delete gives
// "Backspace", Option gives "Alt". Every other key takes displayName().
QString KeyCode::keyLabel() const
{
    switch (value_) {
    case Return: return QStringLiteral("Enter");
    case Delete: return QStringLiteral("Backspace");
    case ForwardDelete: return QStringLiteral("Delete");
    case Help: return QStringLiteral("Insert");  // where the X11 map puts it
    case Command:
    case RightCommand: return QStringLiteral("Super");
    case Option:
    case RightOption: return QStringLiteral("Alt");
    case CapsLock: return QStringLiteral("Caps Lock");
    case PageUp: return QStringLiteral("Page Up");
    case PageDown: return QStringLiteral("Page Down");
    default: return displayName();
    }
}

// Function keys are caught before the switch, so F12 gives "F12". Unlisted keys fall back to
// symbol(): letters show as "A", and Comma shows as "COMMA".
QString KeyCode::displayName() const
{
    if (isFunctionKey(*this))
        return name().toUpper();
    switch (value_) {
    case Return: return QStringLiteral("Return");
    case Tab: return QStringLiteral("Tab");
    case Space: return QStringLiteral("Space");
    case Delete: return QStringLiteral("Delete");
    case Escape: return QStringLiteral("Esc");
    case Command:
    case RightCommand: return QStringLiteral("Cmd");
    case Shift:
    case RightShift: return QStringLiteral("Shift");
    case CapsLock: return QStringLiteral("Caps");
    case Option:
    case RightOption: return QStringLiteral("Option");
    case Control:
    case RightControl: return QStringLiteral("Ctrl");
    case Function: return QStringLiteral("Fn");
    case Help: return QStringLiteral("Help");
    case Home: return QStringLiteral("Home");
    case PageUp: return QStringLiteral("PgUp");
    case ForwardDelete: return QStringLiteral("Del");
    case End: return QStringLiteral("End");
    case PageDown: return QStringLiteral("PgDn");
    case LeftArrow: return QStringLiteral("Left");
    case RightArrow: return QStringLiteral("Right");
    case DownArrow: return QStringLiteral("Down");
    case UpArrow: return QStringLiteral("Up");
    default: return symbol();
    }
}

// ModifierRequirementRule lets these keys through bare: the seven listed cases plus every key
// isFunctionKey accepts.
bool KeyCode::isUsableWithoutModifiers() const
{
    switch (value_) {
    case Delete:
    case Escape:
    case Function:
    case VolumeUp:
    case VolumeDown:
    case Mute:
    case ForwardDelete:
        return true;
    default:
        return isFunctionKey(*this);
    }
}

// Two stages: 70000, -1 or 1.5 fail in requireUnsigned as TypeMismatch. 200 passes that check but
// has no row, so it throws DataCorrupted.
KeyCode KeyCode::fromJson(const QJsonValue& json)
{
    const auto raw = json::requireUnsigned(json, 0xFFFF, QStringLiteral("a key code"));
    const std::optional<KeyCode> key = fromRawValue(static_cast<std::uint16_t>(raw));
    if (!key) {
        throw CodingError(CodingError::Kind::DataCorrupted,
                          QStringLiteral("Cannot initialize KeyCode from invalid UInt16 value %1").arg(raw));
    }
    return *key;
}

// ---- the key groups ----

namespace {

// Only declared here; each tag gets its own specialisation from the macro below.
template <typename Tag>
std::span<const GroupEntry> groupEntries();

// Each expansion keeps its rows in a function-local static constexpr array, so the returned span
// stays valid for the whole program.
#define HOTKEYKIT_GROUP(Tag, ...)                                  \
    template <>                                                    \
    std::span<const GroupEntry> groupEntries<Tag>()                \
    {                                                              \
        static constexpr GroupEntry entries[] = {__VA_ARGS__};     \
        return entries;                                            \
    }

// Group rows keep their own order, not kKeys order: letters run a to z here, while kKeys begins a,
// s, d, f.
HOTKEYKIT_GROUP(LetterTag, {"a", KeyCode::A}, {"b", KeyCode::B}, {"c", KeyCode::C}, {"d", KeyCode::D},
                {"e", KeyCode::E}, {"f", KeyCode::F}, {"g", KeyCode::G}, {"h", KeyCode::H}, {"i", KeyCode::I},
                {"j", KeyCode::J}, {"k", KeyCode::K}, {"l", KeyCode::L}, {"m", KeyCode::M}, {"n", KeyCode::N},
                {"o", KeyCode::O}, {"p", KeyCode::P}, {"q", KeyCode::Q}, {"r", KeyCode::R}, {"s", KeyCode::S},
                {"t", KeyCode::T}, {"u", KeyCode::U}, {"v", KeyCode::V}, {"w", KeyCode::W}, {"x", KeyCode::X},
                {"y", KeyCode::Y}, {"z", KeyCode::Z})
HOTKEYKIT_GROUP(DigitTag, {"zero", KeyCode::Zero}, {"one", KeyCode::One}, {"two", KeyCode::Two},
                {"three", KeyCode::Three}, {"four", KeyCode::Four}, {"five", KeyCode::Five}, {"six", KeyCode::Six},
                {"seven", KeyCode::Seven}, {"eight", KeyCode::Eight}, {"nine", KeyCode::Nine})
HOTKEYKIT_GROUP(FunctionKeyTag, {"f1", KeyCode::F1}, {"f2", KeyCode::F2}, {"f3", KeyCode::F3},
                {"f4", KeyCode::F4}, {"f5", KeyCode::F5}, {"f6", KeyCode::F6}, {"f7", KeyCode::F7},
                {"f8", KeyCode::F8}, {"f9", KeyCode::F9}, {"f10", KeyCode::F10}, {"f11", KeyCode::F11},
                {"f12", KeyCode::F12}, {"f13", KeyCode::F13}, {"f14", KeyCode::F14}, {"f15", KeyCode::F15},
                {"f16", KeyCode::F16}, {"f17", KeyCode::F17}, {"f18", KeyCode::F18}, {"f19", KeyCode::F19},
                {"f20", KeyCode::F20})
HOTKEYKIT_GROUP(NavigationKeyTag, {"up", KeyCode::UpArrow}, {"down", KeyCode::DownArrow},
                {"left", KeyCode::LeftArrow}, {"right", KeyCode::RightArrow}, {"home", KeyCode::Home},
                {"end", KeyCode::End}, {"pageUp", KeyCode::PageUp}, {"pageDown", KeyCode::PageDown})
HOTKEYKIT_GROUP(EditingKeyTag, {"delete", KeyCode::Delete}, {"forwardDelete", KeyCode::ForwardDelete},
                {"escape", KeyCode::Escape}, {"tab", KeyCode::Tab}, {"space", KeyCode::Space},
                {"return", KeyCode::Return}, {"capsLock", KeyCode::CapsLock}, {"help", KeyCode::Help})
HOTKEYKIT_GROUP(MediaKeyTag, {"volumeUp", KeyCode::VolumeUp}, {"volumeDown", KeyCode::VolumeDown},
                {"mute", KeyCode::Mute})
HOTKEYKIT_GROUP(SymbolKeyTag, {"minus", KeyCode::Minus}, {"equal", KeyCode::Equal},
                {"leftBracket", KeyCode::LeftBracket}, {"rightBracket", KeyCode::RightBracket},
                {"quote", KeyCode::Quote}, {"semicolon", KeyCode::Semicolon}, {"backslash", KeyCode::Backslash},
                {"comma", KeyCode::Comma}, {"period", KeyCode::Period}, {"slash", KeyCode::Slash},
                {"grave", KeyCode::Grave})
HOTKEYKIT_GROUP(ModifierKeyTag, {"command", KeyCode::Command}, {"shift", KeyCode::Shift},
                {"option", KeyCode::Option}, {"control", KeyCode::Control}, {"function", KeyCode::Function},
                {"rightCommand", KeyCode::RightCommand}, {"rightShift", KeyCode::RightShift},
                {"rightOption", KeyCode::RightOption}, {"rightControl", KeyCode::RightControl})
HOTKEYKIT_GROUP(KeypadKeyTag, {"keypad0", KeyCode::Keypad0}, {"keypad1", KeyCode::Keypad1},
                {"keypad2", KeyCode::Keypad2}, {"keypad3", KeyCode::Keypad3}, {"keypad4", KeyCode::Keypad4},
                {"keypad5", KeyCode::Keypad5}, {"keypad6", KeyCode::Keypad6}, {"keypad7", KeyCode::Keypad7},
                {"keypad8", KeyCode::Keypad8}, {"keypad9", KeyCode::Keypad9},
                {"keypadDecimal", KeyCode::KeypadDecimal}, {"keypadMultiply", KeyCode::KeypadMultiply},
                {"keypadPlus", KeyCode::KeypadPlus}, {"keypadClear", KeyCode::KeypadClear},
                {"keypadDivide", KeyCode::KeypadDivide}, {"keypadEnter", KeyCode::KeypadEnter},
                {"keypadMinus", KeyCode::KeypadMinus}, {"keypadEquals", KeyCode::KeypadEquals})

#undef HOTKEYKIT_GROUP

}  // namespace

// One case per row, holding the row index; built once per tag.
template <typename Tag>
const std::vector<KeyGroup<Tag>>& KeyGroup<Tag>::allCases()
{
    static const std::vector<KeyGroup> all = [] {
        std::vector<KeyGroup> cases;
        for (std::size_t i = 0; i < groupEntries<Tag>().size(); ++i)
            cases.push_back(KeyGroup(i));
        return cases;
    }();
    return all;
}

// A linear search over rawValue(). For text groups that is name(), so the Digit case for Zero
// matches "0", not "zero", and the NavigationKey case for pageUp matches "pageup".
template <typename Tag>
std::optional<KeyGroup<Tag>> KeyGroup<Tag>::fromRawValue(const RawValue& rawValue)
{
    for (const KeyGroup& group : allCases()) {
        if (group.rawValue() == rawValue)
            return group;
    }
    return std::nullopt;
}

// With an int raw value, row 0 gives 1 and row 19 gives 20.
template <typename Tag>
typename KeyGroup<Tag>::RawValue KeyGroup<Tag>::rawValue() const
{
    // Text raw values are the key's name; the function keys count from 1.
    if constexpr (std::is_same_v<RawValue, int>)
        return static_cast<int>(index_) + 1;
    else
        return keyCode().name();
}

template <typename Tag>
KeyCode KeyGroup<Tag>::keyCode() const
{
    return groupEntries<Tag>()[index_].key;
}

template <typename Tag>
QString KeyGroup<Tag>::caseName() const
{
    return QLatin1String(groupEntries<Tag>()[index_].caseName);
}

// Int groups accept a whole number up to 1000 and text groups accept a string. The value must then
// equal some case's raw value, so 0, or "pageUp" with its capital, throws DataCorrupted.
template <typename Tag>
KeyGroup<Tag> KeyGroup<Tag>::fromJson(const QJsonValue& json)
{
    std::optional<KeyGroup> group;
    if constexpr (std::is_same_v<RawValue, int>)
        group = fromRawValue(static_cast<int>(json::requireUnsigned(json, 1000, QStringLiteral("a key group value"))));
    else
        group = fromRawValue(json::requireString(json, QStringLiteral("a key group value")));
    if (!group)
        throw CodingError(CodingError::Kind::DataCorrupted, QStringLiteral("The value names no case."));
    return *group;
}

// The template's members are defined only in this file, so these lines provide what other files
// link against. A new tag needs a line here and a table above.
template class KeyGroup<LetterTag>;
template class KeyGroup<DigitTag>;
template class KeyGroup<FunctionKeyTag>;
template class KeyGroup<NavigationKeyTag>;
template class KeyGroup<EditingKeyTag>;
template class KeyGroup<MediaKeyTag>;
template class KeyGroup<SymbolKeyTag>;
template class KeyGroup<ModifierKeyTag>;
template class KeyGroup<KeypadKeyTag>;

// Groups are tried in a fixed order and the first group listing the key wins. Once found, each
// later search returns at once. The result is nullopt when no group lists the key. F5 gives the
// FunctionKey case at row 4.
std::optional<KeyCode::Category> KeyCode::category() const
{
    std::optional<Category> found;
    auto search = [&]<typename Group>(std::type_identity<Group>) {
        if (found)
            return;
        for (const Group& group : Group::allCases()) {
            if (group.keyCode() == *this) {
                found = Category(group);
                return;
            }
        }
    };
    search(std::type_identity<Letter>{});
    search(std::type_identity<Digit>{});
    search(std::type_identity<FunctionKey>{});
    search(std::type_identity<NavigationKey>{});
    search(std::type_identity<EditingKey>{});
    search(std::type_identity<MediaKey>{});
    search(std::type_identity<SymbolKey>{});
    search(std::type_identity<ModifierKey>{});
    search(std::type_identity<KeypadKey>{});
    return found;
}

}  // namespace HotkeyKit
