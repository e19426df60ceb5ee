#pragma once

#include "HotkeyKit/Hotkey.h"

#include "platform/Clock.h"

#include <QDateTime>

#include <functional>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace HotkeyKit {

// What a hot key runs. Actions run on the main thread and return when done.
using Action = std::function<void()>;

// What a registration does: run `action` on press (tap); `onPress` and
// `onRelease` (hold and release); `action` on press and then every
// `interval` seconds until release (repeat).
struct HotkeyAction {
    enum class Kind { Tap, HoldRelease, Repeat };

    static HotkeyAction tap(Action action) { return {Kind::Tap, std::move(action), {}, 0}; }
    static HotkeyAction holdRelease(Action onPress, Action onRelease)
    {
        return {Kind::HoldRelease, std::move(onPress), std::move(onRelease), 0};
    }
    static HotkeyAction repeat(Action action, double interval) { return {Kind::Repeat, std::move(action), {}, interval}; }

    Kind kind;
    Action action;     // the action of a tap or repeat; onPress of hold and release
    Action onRelease;  // hold and release only
    double interval;   // repeat only, seconds
};

struct RegistrationMetadata {
    QDateTime registeredAt;
    std::optional<QDateTime> lastTriggered;
    qint64 triggerCount = 0;
};

struct HotkeyRegistration {
    HotkeyIdentifier identifier;
    Hotkey hotkey;
    HotkeyAction action;
    RegistrationMetadata metadata;
};

// Which hot keys are registered, under which identifier, with which action.
// An identifier names at most one registration and a hot key (key and
// modifiers; the behaviour does not count) belongs to at most one. Each of
// the two maps has its own lock; when both are needed, registrations first.
class HotkeyRegistry {
public:
    explicit HotkeyRegistry(const ondral::platform::Clock& clock = ondral::platform::Clock::system());

    // Throws HotkeyError: hotkeyAlreadyRegistered for a known identifier,
    // conflictDetected when another registration holds the hot key.
    void registerHotkey(const HotkeyRegistration& registration);
    std::optional<HotkeyRegistration> unregister(const HotkeyIdentifier& identifier);
    std::optional<HotkeyRegistration> registration(const Hotkey& hotkey) const;
    std::optional<HotkeyRegistration> registration(const HotkeyIdentifier& identifier) const;
    // Counts a press: lastTriggered now, triggerCount + 1. The registration
    // as updated; none when nothing holds the hot key.
    std::optional<HotkeyRegistration> recordTrigger(const Hotkey& hotkey);
    // Empties both maps; the hot keys that were registered, in no particular order.
    std::vector<Hotkey> removeAll();

    std::size_t count() const;
    std::vector<Hotkey> hotkeys() const;

private:
    std::optional<HotkeyIdentifier> identifierOf(const Hotkey& hotkey) const;

    const ondral::platform::Clock& clock_;
    mutable std::mutex registrationsMutex_;
    std::unordered_map<HotkeyIdentifier, HotkeyRegistration> registrations_;
    mutable std::mutex hotkeyToIdentifierMutex_;
    std::unordered_map<Hotkey, HotkeyIdentifier> hotkeyToIdentifier_;
};

}  // namespace HotkeyKit
