#pragma once

#include "HotkeyKit/ConsoleOutput.h"
#include "HotkeyKit/Hotkey.h"

#include "platform/HotKeyService.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace HotkeyKit {

// The one part of the library that talks to the system's hot-key service:
// it registers single combinations, maps the service's numeric ids back to
// hot keys and reports every event to one callback as (hot key, pressed).
// Its console lines start with "X11 hot-key monitor: ", after the sign of
// what happened.
//
// The event handler it installs carries no monitor of its own: events reach
// the most recently created monitor that is still alive, so a second monitor
// takes the events of the first.
class HotkeyEventMonitor {
public:
    using Handler = std::function<void(const Hotkey& hotkey, bool pressed)>;

    explicit HotkeyEventMonitor(ondral::platform::HotKeyService& service, LineWriter writeLine = writeToStandardOutput);
    ~HotkeyEventMonitor();
    HotkeyEventMonitor(const HotkeyEventMonitor&) = delete;
    HotkeyEventMonitor& operator=(const HotkeyEventMonitor&) = delete;

    // Throws EventMonitorError when the handler cannot be installed; the
    // callback then stays stored. A second call keeps the first callback.
    void startMonitoring(Handler handler);
    // Unregisters every hot key, removes the handler and forgets the callback;
    // ids go on from where they were.
    void stopMonitoring();
    // Throws EventMonitorError when the service refuses; registering a hot key
    // twice only writes a line.
    void registerHotkey(const Hotkey& hotkey);
    void unregister(const Hotkey& hotkey);

    bool isMonitoring() const { return eventHandler_.has_value(); }

private:
    struct HotkeyRegistration {
        std::uint32_t id;
        Hotkey hotkey;
        ondral::platform::HotKeyService::HotKeyRef ref;
    };
    struct HotkeyState {
        std::unordered_map<Hotkey, HotkeyRegistration> registrations;
        std::unordered_map<std::uint32_t, Hotkey> idMap;
        std::uint32_t nextID = 1;
    };

    static ondral::platform::HotKeyService::Status systemCallback(const ondral::platform::HotKeyService::Event& event);
    void handle(const ondral::platform::HotKeyService::Event& event);

    ondral::platform::HotKeyService& service_;
    LineWriter writeLine_;
    std::optional<ondral::platform::HotKeyService::HandlerRef> eventHandler_;
    Handler hotkeyEventHandler_;
    mutable std::mutex mutex_;
    HotkeyState state_;
};

}  // namespace HotkeyKit
