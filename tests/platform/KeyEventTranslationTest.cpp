// The translation of Qt key events into the key model from Qt's keys alone
// (events without an X11 key code: offscreen, synthetic).
#include "platform/KeyEventTranslation.h"
#include "TranslatedKeyEventPrinter.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

using namespace ondral::platform;
using Kind = TranslatedKeyEvent::Kind;
namespace Flags = KeyModifierFlags;

namespace {

// Builds a QKeyEvent from only the event type, the Qt key and the modifiers, so translateKeyEvent
// has nothing else to work from, and returns its translation.
TranslatedKeyEvent translate(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers)
{
    return translateKeyEvent(QKeyEvent(type, key, modifiers));
}

// Each row gives a Qt input and the whole expected event. Qt's Meta modifier becomes the command
// flag, Alt becomes option, Control becomes control and Keypad becomes numericPad. For example,
// Meta+Shift with Key_R gives KeyDown, code 15, command|shift.
TEST(KeyEventTranslationTest, KeysAndTheirModifiers)
{
    // Rows are compared as whole TranslatedKeyEvent values, so kind, code and flags must all
    // match.
    const struct {
        // Label of the row, shown through SCOPED_TRACE when it fails.
        const char* what;
        QEvent::Type type;
        int key;
        Qt::KeyboardModifiers modifiers;
        // The expected kind, the model's key code and the flags. The code is std::nullopt where
        // the model has no such key (Key_Eacute, Key_AltGr), while the flags still come through. A
        // Caps Lock press is FlagsChanged with code 57 but adds no flag.
        TranslatedKeyEvent expected;
    } cases[] = {
        {"super shift r", QEvent::KeyPress, Qt::Key_R, Qt::MetaModifier | Qt::ShiftModifier,
         {Kind::KeyDown, 15, Flags::command | Flags::shift}},
        {"alt ctrl space", QEvent::KeyPress, Qt::Key_Space, Qt::AltModifier | Qt::ControlModifier,
         {Kind::KeyDown, 49, Flags::option | Flags::control}},
        {"a release", QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, {Kind::KeyUp, 0, 0}},
        // Shifted signs are their unshifted key.
        {"shift 1 as !", QEvent::KeyPress, Qt::Key_Exclam, Qt::ShiftModifier, {Kind::KeyDown, 18, Flags::shift}},
        {"shift / as ?", QEvent::KeyPress, Qt::Key_Question, Qt::ShiftModifier, {Kind::KeyDown, 44, Flags::shift}},
        {"shift tab", QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier, {Kind::KeyDown, 48, Flags::shift}},
        // The keypad's keys need the keypad modifier; its enter is always the keypad's.
        {"keypad *", QEvent::KeyPress, Qt::Key_Asterisk, Qt::KeypadModifier, {Kind::KeyDown, 67, Flags::numericPad}},
        {"shift 8 as *", QEvent::KeyPress, Qt::Key_Asterisk, Qt::ShiftModifier, {Kind::KeyDown, 28, Flags::shift}},
        {"keypad 7", QEvent::KeyPress, Qt::Key_7, Qt::KeypadModifier, {Kind::KeyDown, 89, Flags::numericPad}},
        {"enter", QEvent::KeyPress, Qt::Key_Enter, Qt::NoModifier, {Kind::KeyDown, 76, 0}},
        {"return", QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, {Kind::KeyDown, 36, 0}},
        {"insert is help", QEvent::KeyPress, Qt::Key_Insert, Qt::NoModifier, {Kind::KeyDown, 114, 0}},
        {"backspace", QEvent::KeyPress, Qt::Key_Backspace, Qt::AltModifier, {Kind::KeyDown, 51, Flags::option}},
        {"forward delete", QEvent::KeyPress, Qt::Key_Delete, Qt::MetaModifier, {Kind::KeyDown, 117, Flags::command}},
        {"f13", QEvent::KeyPress, Qt::Key_F13, Qt::NoModifier, {Kind::KeyDown, 105, 0}},
        {"no key of the model", QEvent::KeyPress, Qt::Key_Eacute, Qt::MetaModifier, {Kind::KeyDown, std::nullopt, Flags::command}},
        // Modifier keys change the flags: a press adds its own, a release takes it away,
        // whatever the event carried before it.
        {"shift down", QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier, {Kind::FlagsChanged, 56, Flags::shift}},
        {"shift up", QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier | Qt::MetaModifier,
         {Kind::FlagsChanged, 56, Flags::command}},
        {"super down", QEvent::KeyPress, Qt::Key_Super_L, Qt::ShiftModifier, {Kind::FlagsChanged, 55, Flags::shift | Flags::command}},
        {"right super down", QEvent::KeyPress, Qt::Key_Super_R, Qt::NoModifier, {Kind::FlagsChanged, 54, Flags::command}},
        {"meta down", QEvent::KeyPress, Qt::Key_Meta, Qt::NoModifier, {Kind::FlagsChanged, 55, Flags::command}},
        {"alt down", QEvent::KeyPress, Qt::Key_Alt, Qt::ControlModifier, {Kind::FlagsChanged, 58, Flags::option | Flags::control}},
        {"control up", QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier, {Kind::FlagsChanged, 59, 0}},
        {"caps lock", QEvent::KeyPress, Qt::Key_CapsLock, Qt::NoModifier, {Kind::FlagsChanged, 57, 0}},
        {"alt gr", QEvent::KeyPress, Qt::Key_AltGr, Qt::NoModifier, {Kind::FlagsChanged, std::nullopt, 0}},
    };
    for (const auto& c : cases) {
        // Tags any failure in this iteration with the row's label, so the failing case can be
        // found.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(translate(c.type, c.key, c.modifiers), c.expected);
    }
}

// Round trip over all 128 codes. qtKey turns a code into a Qt key, and virtualKeyCode must turn
// that key back into the same code. Codes without a Qt key are skipped. So are the shared
// right-hand modifiers, whose Qt key reads back as the left-hand code.
TEST(KeyEventTranslationTest, EveryQtKeyOfACodeReadsBackAsThatCode)
{
    // The right-hand Shift, Option and Control share Qt's key with the left-hand ones.
    const std::set<std::uint16_t> shared{60, 61, 62};
    // Codes that must be read back with the keypad flag set. Qt::Key_7, for instance, names both
    // the main-row 7 and keypad 7 (code 89), so without the flag a keypad code would come back as
    // its main-row code.
    const std::set<std::uint16_t> keypad{65, 67, 69, 71, 75, 76, 78, 81, 82, 83, 84, 85, 86, 87, 88, 89, 91, 92};
    // Counts the codes actually checked, so that a shrinking key table also fails the test.
    int keys = 0;
    for (std::uint16_t code = 0; code < 128; ++code) {
        const std::optional<int> key = qtKey(code);
        if (!key || shared.contains(code))
            continue;
        ++keys;
        EXPECT_EQ(virtualKeyCode(*key, keypad.contains(code)), code) << "code " << code;
    }
    // 113 keys in the model, less fn (63), which has no Qt key, less the three shared codes,
    // leaves 109 checked.
    EXPECT_EQ(keys, 113 - 1 - 3) << "every key but fn has a Qt key";
    EXPECT_FALSE(qtKey(63)) << "the fn key has no key event of its own";
}

}  // namespace
