#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace ondral::platform {

// The system's global hot keys: a key combination registered here reaches
// this process whichever application has the focus, as one pressed and one
// released event per physical press (auto-repeat does not add presses).
// Events are delivered on the main thread, where every call must be made.
//
// Keys and modifiers are given in the key model's own numbering (virtual key
// codes; modifier bits below); the implementation translates them to the
// running keyboard.
class HotKeyService {
public:
    using Status = std::int32_t;
    static constexpr Status kNoError = 0;
    // There is no display to register with.
    static constexpr Status kNoDisplay = -1;
    // The key or a modifier has no counterpart here (the function key and modifier).
    static constexpr Status kNoCounterpart = -2;
    // The key is not on the current keyboard map.
    static constexpr Status kKeyNotOnKeyboard = -3;
    // Positive statuses are X protocol error codes; this one (BadAccess)
    // means another client, or another registration, holds the combination.
    static constexpr Status kCombinationTaken = 10;

    // Modifier bits; other bits are ignored.
    enum Modifier : std::uint32_t { Command = 1, Option = 2, Control = 4, Shift = 8, Function = 16 };
    static constexpr std::uint16_t kFunctionKeyCode = 63;

    enum class EventKind { Pressed = 5, Released = 6 };
    struct Event {
        std::uint32_t hotKeyId;
        EventKind kind;
    };
    // Returns kNoError when it handled the event; otherwise the event goes on
    // to the next handler, in the order they were installed.
    using EventHandler = std::function<Status(const Event&)>;
    using HandlerRef = std::uint64_t;
    using HotKeyRef = std::uint64_t;

    struct InstallResult {
        Status status = kNoError;
        std::optional<HandlerRef> handler;
    };
    struct RegisterResult {
        Status status = kNoError;
        std::optional<HotKeyRef> hotKey;
    };

    HotKeyService() = default;
    HotKeyService(const HotKeyService&) = delete;
    HotKeyService& operator=(const HotKeyService&) = delete;
    virtual ~HotKeyService() = default;

    InstallResult installEventHandler(EventHandler handler);
    void removeEventHandler(HandlerRef handler);
    std::size_t installedHandlerCount() const { return handlers_.size(); }

    // Registers the combination under `hotKeyId`, which its events carry.
    virtual RegisterResult registerHotKey(std::uint16_t keyCode, std::uint32_t modifiers, std::uint32_t hotKeyId) = 0;
    virtual Status unregisterHotKey(HotKeyRef hotKey) = 0;

    // True when hot keys can be registered at all: on X11, a reachable
    // display (what stands for the permission to watch the keyboard).
    virtual bool isAvailable() = 0;

    // Whether a registered combination is held down now: pressed and not yet
    // released, also when it was unregistered since. Until it is released,
    // its key grab takes every key stroke of the desktop, synthetic ones too.
    virtual bool isHotKeyHeld() const = 0;

    // While suspended the registered combinations are not taken from the
    // keyboard: they reach the focused window like any other key press (a
    // control that records a shortcut needs them), and a hot key held at that
    // moment is released, its grab of the keyboard ended. Registrations stay,
    // are made and checked as usual, and take effect again when the
    // suspension ends. The process's service is suspended while a shortcut is
    // recorded (ShortcutRecording), and when Ondral quits while a paste waits
    // for a held hot key to be let go.
    void setSuspended(bool suspended);
    bool isSuspended() const { return suspended_; }

    // kNoCounterpart for the function key and the function modifier, which
    // no X11 key grab can express; kNoError otherwise.
    static Status counterpartStatus(std::uint16_t keyCode, std::uint32_t modifiers);
    // What a refusal means, for people: "The key is not on the current
    // keyboard layout", "Another program already uses this combination", ...;
    // "Unknown error" for a status without a meaning of its own.
    static QString statusDescription(Status status);

    // The process's service on the X11 display.
    static HotKeyService& system();

protected:
    // Runs before a handler is installed; a status other than kNoError refuses it.
    virtual Status prepareEventHandling() { return kNoError; }
    // Gives the combinations back to the keyboard, or takes them again.
    virtual void applySuspension(bool suspended) = 0;
    // Offers the event to the installed handlers.
    void deliver(const Event& event) const;

private:
    std::vector<std::pair<HandlerRef, EventHandler>> handlers_;
    HandlerRef nextHandler_ = 1;
    bool suspended_ = false;
};

}  // namespace ondral::platform
