/*
 * Translates Qt key events into the key model. A fixed table maps Qt keys to virtual key codes in
 * both directions, and a switch gives each modifier key its flag. translateKeyEvent combines the
 * event's carried modifiers, its key code (from X11 first, else from the table) and caps lock into
 * a TranslatedKeyEvent. Modifier and lock keys become FlagsChanged events whose flags already
 * include or exclude the key's own flag.
 */
#include "platform/KeyEventTranslation.h"

#include "platform/linux/X11Keymap.h"

#include <QKeyEvent>

#include <algorithm>
#include <iterator>

namespace ondral::platform {

namespace {

// One row of the table. The keypad field marks the keypad's key where the main keys have one with
// the same Qt key: Key_0 is code 29 on the main keys and 82 on the keypad.
struct QtKeyEntry {
    std::uint16_t keyCode;
    int qtKey;
    bool keypad;
};

// Qt's keys by virtual key code. The first entry of a code is the Qt key
// that stands for it; later ones are other keys that give the same code (the
// shifted signs, the right-hand modifiers).
constexpr QtKeyEntry kQtKeys[] = {
    {0, Qt::Key_A, false}, {1, Qt::Key_S, false}, {2, Qt::Key_D, false}, {3, Qt::Key_F, false},
    {4, Qt::Key_H, false}, {5, Qt::Key_G, false}, {6, Qt::Key_Z, false}, {7, Qt::Key_X, false},
    {8, Qt::Key_C, false}, {9, Qt::Key_V, false}, {11, Qt::Key_B, false}, {12, Qt::Key_Q, false},
    {13, Qt::Key_W, false}, {14, Qt::Key_E, false}, {15, Qt::Key_R, false}, {16, Qt::Key_Y, false},
    {17, Qt::Key_T, false}, {31, Qt::Key_O, false}, {32, Qt::Key_U, false}, {34, Qt::Key_I, false},
    {35, Qt::Key_P, false}, {37, Qt::Key_L, false}, {38, Qt::Key_J, false}, {40, Qt::Key_K, false},
    {45, Qt::Key_N, false}, {46, Qt::Key_M, false},
    {29, Qt::Key_0, false}, {18, Qt::Key_1, false}, {19, Qt::Key_2, false}, {20, Qt::Key_3, false},
    {21, Qt::Key_4, false}, {23, Qt::Key_5, false}, {22, Qt::Key_6, false}, {26, Qt::Key_7, false},
    {28, Qt::Key_8, false}, {25, Qt::Key_9, false},
    {27, Qt::Key_Minus, false}, {24, Qt::Key_Equal, false}, {33, Qt::Key_BracketLeft, false},
    {30, Qt::Key_BracketRight, false}, {39, Qt::Key_Apostrophe, false}, {41, Qt::Key_Semicolon, false},
    {42, Qt::Key_Backslash, false}, {43, Qt::Key_Comma, false}, {47, Qt::Key_Period, false},
    {44, Qt::Key_Slash, false}, {50, Qt::Key_QuoteLeft, false},
    {36, Qt::Key_Return, false}, {48, Qt::Key_Tab, false}, {49, Qt::Key_Space, false},
    {51, Qt::Key_Backspace, false}, {53, Qt::Key_Escape, false}, {117, Qt::Key_Delete, false},
    {55, Qt::Key_Super_L, false}, {54, Qt::Key_Super_R, false}, {56, Qt::Key_Shift, false},
    {57, Qt::Key_CapsLock, false}, {58, Qt::Key_Alt, false}, {59, Qt::Key_Control, false},
    {60, Qt::Key_Shift, false}, {61, Qt::Key_Alt, false}, {62, Qt::Key_Control, false},
    {122, Qt::Key_F1, false}, {120, Qt::Key_F2, false}, {99, Qt::Key_F3, false}, {118, Qt::Key_F4, false},
    {96, Qt::Key_F5, false}, {97, Qt::Key_F6, false}, {98, Qt::Key_F7, false}, {100, Qt::Key_F8, false},
    {101, Qt::Key_F9, false}, {109, Qt::Key_F10, false}, {103, Qt::Key_F11, false}, {111, Qt::Key_F12, false},
    {105, Qt::Key_F13, false}, {107, Qt::Key_F14, false}, {113, Qt::Key_F15, false}, {106, Qt::Key_F16, false},
    {64, Qt::Key_F17, false}, {79, Qt::Key_F18, false}, {80, Qt::Key_F19, false}, {90, Qt::Key_F20, false},
    {72, Qt::Key_VolumeUp, false}, {73, Qt::Key_VolumeDown, false}, {74, Qt::Key_VolumeMute, false},
    {114, Qt::Key_Help, false}, {115, Qt::Key_Home, false}, {116, Qt::Key_PageUp, false},
    {119, Qt::Key_End, false}, {121, Qt::Key_PageDown, false}, {123, Qt::Key_Left, false},
    {124, Qt::Key_Right, false}, {125, Qt::Key_Down, false}, {126, Qt::Key_Up, false},
    {82, Qt::Key_0, true}, {83, Qt::Key_1, true}, {84, Qt::Key_2, true}, {85, Qt::Key_3, true},
    {86, Qt::Key_4, true}, {87, Qt::Key_5, true}, {88, Qt::Key_6, true}, {89, Qt::Key_7, true},
    {91, Qt::Key_8, true}, {92, Qt::Key_9, true}, {65, Qt::Key_Period, true}, {67, Qt::Key_Asterisk, true},
    {69, Qt::Key_Plus, true}, {71, Qt::Key_Clear, true}, {75, Qt::Key_Slash, true}, {76, Qt::Key_Enter, true},
    {78, Qt::Key_Minus, true}, {81, Qt::Key_Equal, true},
    // Other keys that give these codes.
    {55, Qt::Key_Meta, false}, {48, Qt::Key_Backtab, false}, {114, Qt::Key_Insert, false},
    {76, Qt::Key_Enter, false}, {71, Qt::Key_Clear, false},
    {18, Qt::Key_Exclam, false}, {19, Qt::Key_At, false}, {20, Qt::Key_NumberSign, false},
    {21, Qt::Key_Dollar, false}, {23, Qt::Key_Percent, false}, {22, Qt::Key_AsciiCircum, false},
    {26, Qt::Key_Ampersand, false}, {28, Qt::Key_Asterisk, false}, {25, Qt::Key_ParenLeft, false},
    {29, Qt::Key_ParenRight, false}, {27, Qt::Key_Underscore, false}, {24, Qt::Key_Plus, false},
    {33, Qt::Key_BraceLeft, false}, {30, Qt::Key_BraceRight, false}, {39, Qt::Key_QuoteDbl, false},
    {41, Qt::Key_Colon, false}, {42, Qt::Key_Bar, false}, {43, Qt::Key_Less, false},
    {47, Qt::Key_Greater, false}, {44, Qt::Key_Question, false}, {50, Qt::Key_AsciiTilde, false},
};

// The modifier a modifier key holds, by virtual key code.
std::uint64_t flagOfModifierKey(std::uint16_t keyCode)
{
    // The codes follow the table: 54 and 55 are the Super keys, 56/60 Shift, 58/61 Alt and 59/62
    // Control. CapsLock (57) gives 0 here, so it adds no held-modifier flag.
    switch (keyCode) {
    case 54:
    case 55:
        return KeyModifierFlags::command;
    case 56:
    case 60:
        return KeyModifierFlags::shift;
    case 58:
    case 61:
        return KeyModifierFlags::option;
    case 59:
    case 62:
        return KeyModifierFlags::control;
    default:
        return 0;
    }
}

// Catches modifier and lock keys that have no code in the table, such as AltGr, NumLock and Hyper,
// and those whose code gives no flag, such as CapsLock, so that they still become FlagsChanged.
bool isModifierOrLockKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_Mode_switch:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
        return true;
    default:
        return false;
    }
}

}  // namespace

// Each Qt modifier sets one bit, and any other Qt modifier is dropped. For example, Ctrl+Shift
// gives 0x40000 | 0x20000 = 0x60000.
std::uint64_t modifierFlags(Qt::KeyboardModifiers modifiers)
{
    std::uint64_t flags = 0;
    if (modifiers & Qt::ShiftModifier)
        flags |= KeyModifierFlags::shift;
    if (modifiers & Qt::ControlModifier)
        flags |= KeyModifierFlags::control;
    if (modifiers & Qt::AltModifier)
        flags |= KeyModifierFlags::option;
    if (modifiers & Qt::MetaModifier)
        flags |= KeyModifierFlags::command;
    if (modifiers & Qt::KeypadModifier)
        flags |= KeyModifierFlags::numericPad;
    return flags;
}

std::optional<std::uint16_t> virtualKeyCode(int key, bool keypad)
{
    // Returns the first match in table order, so a main-side key listed twice takes the earlier
    // row: Key_Asterisk gives 28, the shifted 8.
    const auto find = [key](bool onKeypad) {
        return std::find_if(std::begin(kQtKeys), std::end(kQtKeys),
                            [&](const QtKeyEntry& entry) { return entry.qtKey == key && entry.keypad == onKeypad; });
    };
    // When keypad is asked for, the keypad rows are searched first, then the main ones. Otherwise
    // the main rows come first and the keypad rows only last. Key_0 gives 82 with keypad and 29
    // without, while Key_Clear (only 71 on either side) gives 71 both ways.
    auto entry = keypad ? find(true) : std::end(kQtKeys);
    if (entry == std::end(kQtKeys))
        entry = find(false);
    // Skipped when keypad was asked for, since both sides have already been searched by then.
    if (entry == std::end(kQtKeys) && !keypad)
        entry = find(true);
    return entry == std::end(kQtKeys) ? std::nullopt : std::optional(entry->keyCode);
}

std::optional<int> qtKey(std::uint16_t keyCode)
{
    // The first row with the code wins, so a code yields the key listed before its shifted sign or
    // alias: 18 gives Key_1, not Key_Exclam, and 55 gives Key_Super_L, not Key_Meta.
    const auto entry = std::find_if(std::begin(kQtKeys), std::end(kQtKeys),
                                    [keyCode](const QtKeyEntry& e) { return e.keyCode == keyCode; });
    return entry == std::end(kQtKeys) ? std::nullopt : std::optional(entry->qtKey);
}

TranslatedKeyEvent translateKeyEvent(const QKeyEvent& event)
{
    TranslatedKeyEvent translated;
    // The modifiers the event carries, before a modifier key of its own
    // takes effect (Qt adjusts some of them itself, not all).
    const Qt::KeyboardModifiers carried = static_cast<const QInputEvent&>(event).modifiers();
    translated.modifierFlags = modifierFlags(carried);

    // The X11 key code is tried first. The Qt key lookup is only the fallback, and it takes the
    // keypad preference from the carried modifiers.
    translated.keyCode = x11::virtualKeyCodeOfQtEvent(event);
    if (!translated.keyCode)
        translated.keyCode = virtualKeyCode(event.key(), carried.testFlag(Qt::KeypadModifier));
    // Qt's keyboard modifiers have no caps lock bit, so the caps lock flag comes from the X11
    // side.
    if (x11::hasCapsLock(event))
        translated.modifierFlags |= KeyModifierFlags::capsLock;

    const bool pressed = event.type() == QEvent::KeyPress;
    // Only a key code with a modifier flag contributes ownFlag. A lock key, or a key without a
    // code, gives 0, still becomes FlagsChanged through isModifierOrLockKey, and keeps its flags
    // as carried.
    const std::uint64_t ownFlag = translated.keyCode ? flagOfModifierKey(*translated.keyCode) : 0;
    if (ownFlag != 0 || isModifierOrLockKey(event.key())) {
        translated.kind = TranslatedKeyEvent::Kind::FlagsChanged;
        // Set on press and cleared on release, so the flags describe the state after the event
        // whether or not Qt already counted the key. Pressing left Shift (56) with nothing held
        // gives 0x20000, and releasing it clears 0x20000 even if Qt still reports Shift.
        if (pressed)
            translated.modifierFlags |= ownFlag;
        else
            translated.modifierFlags &= ~ownFlag;
        return translated;
    }
    // Anything but a KeyPress is treated as KeyUp.
    translated.kind = pressed ? TranslatedKeyEvent::Kind::KeyDown : TranslatedKeyEvent::Kind::KeyUp;
    return translated;
}

}  // namespace ondral::platform
