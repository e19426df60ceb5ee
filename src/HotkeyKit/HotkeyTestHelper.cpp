#include "HotkeyKit/HotkeyTestHelper.h"

#include "HotkeyKit/HotkeyManager.h"

#include <QCoreApplication>

#include <optional>

namespace HotkeyKit {

namespace {

std::optional<int> qtKey(KeyCode key)
{
    const QString name = key.name();
    if (const std::optional<KeyCode::Category> category = key.category()) {
        if (std::holds_alternative<KeyCode::Letter>(*category))
            return Qt::Key_A + (name.at(0).unicode() - 'a');
        if (std::holds_alternative<KeyCode::Digit>(*category))
            return Qt::Key_0 + name.toInt();
        if (const auto* function = std::get_if<KeyCode::FunctionKey>(&*category))
            return Qt::Key_F1 + function->rawValue() - 1;
    }
    if (name.startsWith(QLatin1String("keypad")) && name.size() == 7)
        return Qt::Key_0 + name.right(1).toInt();
    switch (key.value()) {
    case KeyCode::Return: return Qt::Key_Return;
    case KeyCode::Tab: return Qt::Key_Tab;
    case KeyCode::Space: return Qt::Key_Space;
    case KeyCode::Delete: return Qt::Key_Backspace;
    case KeyCode::Escape: return Qt::Key_Escape;
    case KeyCode::Command: return Qt::Key_Super_L;
    case KeyCode::RightCommand: return Qt::Key_Super_R;
    case KeyCode::Shift:
    case KeyCode::RightShift: return Qt::Key_Shift;
    case KeyCode::CapsLock: return Qt::Key_CapsLock;
    case KeyCode::Option:
    case KeyCode::RightOption: return Qt::Key_Alt;
    case KeyCode::Control:
    case KeyCode::RightControl: return Qt::Key_Control;
    case KeyCode::VolumeUp: return Qt::Key_VolumeUp;
    case KeyCode::VolumeDown: return Qt::Key_VolumeDown;
    case KeyCode::Mute: return Qt::Key_VolumeMute;
    case KeyCode::Help: return Qt::Key_Help;
    case KeyCode::Home: return Qt::Key_Home;
    case KeyCode::PageUp: return Qt::Key_PageUp;
    case KeyCode::ForwardDelete: return Qt::Key_Delete;
    case KeyCode::End: return Qt::Key_End;
    case KeyCode::PageDown: return Qt::Key_PageDown;
    case KeyCode::LeftArrow: return Qt::Key_Left;
    case KeyCode::RightArrow: return Qt::Key_Right;
    case KeyCode::DownArrow: return Qt::Key_Down;
    case KeyCode::UpArrow: return Qt::Key_Up;
    case KeyCode::Minus:
    case KeyCode::KeypadMinus: return Qt::Key_Minus;
    case KeyCode::Equal:
    case KeyCode::KeypadEquals: return Qt::Key_Equal;
    case KeyCode::LeftBracket: return Qt::Key_BracketLeft;
    case KeyCode::RightBracket: return Qt::Key_BracketRight;
    case KeyCode::Quote: return Qt::Key_Apostrophe;
    case KeyCode::Semicolon: return Qt::Key_Semicolon;
    case KeyCode::Backslash: return Qt::Key_Backslash;
    case KeyCode::Comma: return Qt::Key_Comma;
    case KeyCode::Period:
    case KeyCode::KeypadDecimal: return Qt::Key_Period;
    case KeyCode::Slash:
    case KeyCode::KeypadDivide: return Qt::Key_Slash;
    case KeyCode::Grave: return Qt::Key_QuoteLeft;
    case KeyCode::KeypadMultiply: return Qt::Key_Asterisk;
    case KeyCode::KeypadPlus: return Qt::Key_Plus;
    case KeyCode::KeypadClear: return Qt::Key_Clear;
    case KeyCode::KeypadEnter: return Qt::Key_Enter;
    default: return std::nullopt;  // the function key
    }
}

Qt::KeyboardModifiers qtModifiers(EventModifierFlags flags)
{
    Qt::KeyboardModifiers modifiers;
    modifiers.setFlag(Qt::MetaModifier, flags.contains(EventModifierFlags::command));
    modifiers.setFlag(Qt::AltModifier, flags.contains(EventModifierFlags::option));
    modifiers.setFlag(Qt::ControlModifier, flags.contains(EventModifierFlags::control));
    modifiers.setFlag(Qt::ShiftModifier, flags.contains(EventModifierFlags::shift));
    modifiers.setFlag(Qt::KeypadModifier, flags.contains(EventModifierFlags::numericPad));
    return modifiers;
}

}  // namespace

void HotkeyTestHelper::simulateTrigger(const Hotkey& hotkey, HotkeyManager* manager)
{
    HotkeyManager& target = manager ? *manager : HotkeyManager::shared();
    if (HotkeyManager::writesDebugLog(HotkeyManager::DebugCategory::KeyEvent)) {
        HotkeyManager::debugLog(QStringLiteral("Simulating trigger for hotkey: %1").arg(hotkey.description()),
                                HotkeyManager::DebugCategory::KeyEvent);
    }
    target.handleHotkeyEvent(hotkey, true);
}

std::unique_ptr<QKeyEvent> HotkeyTestHelper::makeKeyEvent(std::uint16_t keyCode, EventModifierFlags modifierFlags)
{
    const std::optional<KeyCode> key = KeyCode::fromRawValue(keyCode);
    const std::optional<int> qt = key ? qtKey(*key) : std::nullopt;
    if (!qt)
        return nullptr;
    return std::make_unique<QKeyEvent>(QEvent::KeyPress, *qt, qtModifiers(modifierFlags), 0, keyCode,
                                       static_cast<quint32>(modifierFlags.rawValue), QString(), false);
}

void HotkeyTestHelper::resetDebugConfiguration()
{
    HotkeyManager::debugConfiguration() = HotkeyDebugConfiguration();
}

HotkeyManager& HotkeyTestHelper::makeTestManager()
{
    HotkeyManager& manager = HotkeyManager::shared();
    QMetaObject::invokeMethod(&manager, [&manager] { manager.unregisterAll(); }, Qt::QueuedConnection);
    return manager;
}

}  // namespace HotkeyKit
