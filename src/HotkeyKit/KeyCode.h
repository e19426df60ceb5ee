#pragma once

#include <QHash>
#include <QJsonValue>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

namespace HotkeyKit {

template <typename Tag>
class KeyGroup;
struct LetterTag;
struct DigitTag;
struct FunctionKeyTag;
struct NavigationKeyTag;
struct EditingKeyTag;
struct MediaKeyTag;
struct SymbolKeyTag;
struct ModifierKeyTag;
struct KeypadKeyTag;

// A key of the keyboard, numbered by its virtual key code. The numbers, not
// the X11 key codes, are the key's identity everywhere (stored forms, texts);
// only the hot-key service translates them to the running keyboard.
class KeyCode {
public:
    // The 113 keys; the order of allCases() is the declaration order of the
    // key table, not the numeric order of these codes.
    enum Value : std::uint16_t {
        A = 0, S = 1, D = 2, F = 3, H = 4, G = 5, Z = 6, X = 7, C = 8, V = 9, B = 11, Q = 12, W = 13, E = 14,
        R = 15, Y = 16, T = 17, One = 18, Two = 19, Three = 20, Four = 21, Six = 22, Five = 23, Equal = 24,
        Nine = 25, Seven = 26, Minus = 27, Eight = 28, Zero = 29, RightBracket = 30, O = 31, U = 32,
        LeftBracket = 33, I = 34, P = 35, Return = 36, L = 37, J = 38, Quote = 39, K = 40, Semicolon = 41,
        Backslash = 42, Comma = 43, Slash = 44, N = 45, M = 46, Period = 47, Tab = 48, Space = 49, Grave = 50,
        Delete = 51, Escape = 53, Command = 55, Shift = 56, CapsLock = 57, Option = 58, Control = 59,
        RightCommand = 54, RightShift = 60, RightOption = 61, RightControl = 62, Function = 63, F17 = 64,
        VolumeUp = 72, VolumeDown = 73, Mute = 74, F18 = 79, F19 = 80, F20 = 90, F5 = 96, F6 = 97, F7 = 98,
        F3 = 99, F8 = 100, F9 = 101, F11 = 103, F13 = 105, F16 = 106, F14 = 107, F10 = 109, F12 = 111,
        F15 = 113, Help = 114, Home = 115, PageUp = 116, ForwardDelete = 117, F4 = 118, End = 119, F2 = 120,
        PageDown = 121, F1 = 122, LeftArrow = 123, RightArrow = 124, DownArrow = 125, UpArrow = 126,
        Keypad0 = 82, Keypad1 = 83, Keypad2 = 84, Keypad3 = 85, Keypad4 = 86, Keypad5 = 87, Keypad6 = 88,
        Keypad7 = 89, Keypad8 = 91, Keypad9 = 92, KeypadDecimal = 65, KeypadMultiply = 67, KeypadPlus = 69,
        KeypadClear = 71, KeypadDivide = 75, KeypadEnter = 76, KeypadMinus = 78, KeypadEquals = 81,
    };

    using Letter = KeyGroup<LetterTag>;
    using Digit = KeyGroup<DigitTag>;
    using FunctionKey = KeyGroup<FunctionKeyTag>;
    using NavigationKey = KeyGroup<NavigationKeyTag>;
    using EditingKey = KeyGroup<EditingKeyTag>;
    using MediaKey = KeyGroup<MediaKeyTag>;
    using SymbolKey = KeyGroup<SymbolKeyTag>;
    using ModifierKey = KeyGroup<ModifierKeyTag>;
    using KeypadKey = KeyGroup<KeypadKeyTag>;
    // The group of a key with the key's case in it; the alternatives stand in
    // the order letter, digit, function, navigation, editing, media, symbol,
    // modifier, keypad.
    using Category = std::variant<Letter, Digit, FunctionKey, NavigationKey, EditingKey, MediaKey, SymbolKey,
                                  ModifierKey, KeypadKey>;

    constexpr KeyCode(Value value) : value_(value) {}

    // No key for a code that names none (10, 52, ..., anything above 126).
    static std::optional<KeyCode> fromRawValue(std::uint16_t rawValue);
    // The key whose name() equals the text in lower case.
    static std::optional<KeyCode> fromName(const QString& name);
    static const std::vector<KeyCode>& allCases();

    constexpr Value value() const { return value_; }
    constexpr std::uint16_t rawValue() const { return value_; }

    // Lower case; what the parser reads ("capslock", "1", "fn", "left").
    QString name() const;
    // Short sign ("R", "⏎", "⌘", "PAGEUP").
    QString symbol() const;
    // What people read in the stored text form ("R", "Space", "PgUp").
    QString displayName() const;
    // As a PC keyboard labels the key ("R", "Space", "Enter", "Backspace",
    // "Super"): what people read on Linux.
    QString keyLabel() const;
    // The case name as declared ("r", "leftArrow", "keypadEnter").
    QString caseName() const;
    std::optional<Category> category() const;
    // Escape, delete, forward delete, fn, F1-F20 and the three media keys.
    bool isUsableWithoutModifiers() const;

    // Coded as the virtual key code; decoding a code that names no key is a
    // data-corrupted CodingError.
    QJsonValue toJson() const { return rawValue(); }
    static KeyCode fromJson(const QJsonValue& json);

    friend constexpr bool operator==(KeyCode a, KeyCode b) { return a.value_ == b.value_; }

private:
    Value value_;
};

// One of the nine groups of keys (KeyCode::Letter and so on). Its raw value is
// text (the key's name) except for FunctionKey, which counts 1 to 20.
template <typename Tag>
class KeyGroup {
public:
    using RawValue = typename Tag::RawValue;

    static const std::vector<KeyGroup>& allCases();
    // Exact, case-sensitive match.
    static std::optional<KeyGroup> fromRawValue(const RawValue& rawValue);
    static KeyGroup fromJson(const QJsonValue& json);

    RawValue rawValue() const;
    KeyCode keyCode() const;
    QString caseName() const;
    QJsonValue toJson() const { return QJsonValue(rawValue()); }

    friend bool operator==(const KeyGroup& a, const KeyGroup& b) { return a.index_ == b.index_; }

private:
    explicit KeyGroup(std::size_t index) : index_(index) {}
    std::size_t index_;
};

struct LetterTag { using RawValue = QString; };
struct DigitTag { using RawValue = QString; };
struct FunctionKeyTag { using RawValue = int; };
struct NavigationKeyTag { using RawValue = QString; };
struct EditingKeyTag { using RawValue = QString; };
struct MediaKeyTag { using RawValue = QString; };
struct SymbolKeyTag { using RawValue = QString; };
struct ModifierKeyTag { using RawValue = QString; };
struct KeypadKeyTag { using RawValue = QString; };

extern template class KeyGroup<LetterTag>;
extern template class KeyGroup<DigitTag>;
extern template class KeyGroup<FunctionKeyTag>;
extern template class KeyGroup<NavigationKeyTag>;
extern template class KeyGroup<EditingKeyTag>;
extern template class KeyGroup<MediaKeyTag>;
extern template class KeyGroup<SymbolKeyTag>;
extern template class KeyGroup<ModifierKeyTag>;
extern template class KeyGroup<KeypadKeyTag>;

}  // namespace HotkeyKit

template <>
struct std::hash<HotkeyKit::KeyCode> {
    std::size_t operator()(HotkeyKit::KeyCode key) const noexcept { return key.rawValue(); }
};

template <typename Tag>
struct std::hash<HotkeyKit::KeyGroup<Tag>> {
    std::size_t operator()(const HotkeyKit::KeyGroup<Tag>& group) const noexcept
    {
        if constexpr (std::is_same_v<typename Tag::RawValue, int>)
            return std::hash<int>()(group.rawValue());
        else
            return qHash(group.rawValue());
    }
};
