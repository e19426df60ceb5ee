/*
 * Builds test inputs for the hot-key code: a simulated press handed to a manager, a key event made
 * from a virtual key code and modifier flags, and resets of the shared debug settings and
 * registrations. Each function takes the shared manager when none is given.
 */
#include "HotkeyKit/HotkeyTestHelper.h"

#include "HotkeyKit/HotkeyManager.h"

#include "platform/KeyEventTranslation.h"

#include <QCoreApplication>

#include <optional>

namespace HotkeyKit {

namespace {

// Each flag maps to one Qt modifier: command to Meta, option to Alt, control, shift and numericPad
// to Keypad. setFlag also clears a flag, so a modifier is set only when its flag is present.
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
    // A null manager falls back to the shared one.
    HotkeyManager& target = manager ? *manager : HotkeyManager::shared();
    // The check comes first so the description text is only built when key-event logging is on.
    if (HotkeyManager::writesDebugLog(HotkeyManager::DebugCategory::KeyEvent)) {
        HotkeyManager::debugLog(QStringLiteral("Simulating trigger for hotkey: %1").arg(hotkey.description()),
                                HotkeyManager::DebugCategory::KeyEvent);
    }
    target.handleHotkeyEvent(hotkey, true);
}

std::unique_ptr<QKeyEvent> HotkeyTestHelper::makeKeyEvent(std::uint16_t keyCode, EventModifierFlags modifierFlags)
{
    const std::optional<int> qt = ondral::platform::qtKey(keyCode);
    if (!qt)
        return nullptr;
    // Scan code 0, the virtual key code as the native key, the raw flags as the native modifiers,
    // no text, and not an auto-repeat.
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
    // The call is queued, so it runs only when the manager's thread next handles events; until
    // then the returned manager keeps its registrations.
    QMetaObject::invokeMethod(&manager, [&manager] { manager.unregisterAll(); }, Qt::QueuedConnection);
    return manager;
}

}  // namespace HotkeyKit
