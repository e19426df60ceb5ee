/*
 * Bridges the platform hot-key service and one callback. registerHotkey reserves a numeric id
 * under the mutex, asks the service to grab the key with its modifier bits, and records the hot
 * key by hot key and by id. The static service callback finds the current monitor, whose handle()
 * maps the event's id back to a hot key and calls the stored handler with (hot key, pressed). The
 * maps are touched only under mutex_, while service calls, console lines and the handler run
 * outside it.
 */
#include "HotkeyKit/HotkeyEventMonitor.h"

#include "HotkeyKit/HotkeyError.h"

#include <vector>

namespace HotkeyKit {

using ondral::platform::HotKeyService;

namespace {

// The monitor that receives every event: the most recent one still alive.
std::mutex currentMonitorMutex;
// Set by each constructor, so the newest monitor wins; the static callback has no other way to
// reach a monitor.
HotkeyEventMonitor* currentMonitor = nullptr;

// Key text of the console lines: "Shift+Super+R", the combination grabbed.
QString keyText(const Hotkey& hotkey)
{
    return hotkey.keyLabels();
}

// Only these five service flags are passed on; any other bits of a modifier set are cleared before
// registering.
constexpr std::uint32_t kModifierBits = HotKeyService::Command | HotKeyService::Option | HotKeyService::Control |
                                        HotKeyService::Shift | HotKeyService::Function;

}  // namespace

HotkeyEventMonitor::HotkeyEventMonitor(HotKeyService& service, LineWriter writeLine)
    : service_(service), writeLine_(std::move(writeLine))
{
    std::lock_guard lock(currentMonitorMutex);
    currentMonitor = this;
}

HotkeyEventMonitor::~HotkeyEventMonitor()
{
    // Releases every grab and the installed handler before the object goes away.
    stopMonitoring();
    std::lock_guard lock(currentMonitorMutex);
    // Cleared only if no newer monitor took over; destroying the current monitor leaves none, even
    // if older ones are still alive.
    if (currentMonitor == this)
        currentMonitor = nullptr;
}

void HotkeyEventMonitor::startMonitoring(Handler handler)
{
    // A second start only writes a warning; the first handler and callback stay.
    if (eventHandler_) {
        writeLine_(QStringLiteral("⚠️  X11 hot-key monitor: Already monitoring"));
        return;
    }
    writeLine_(QStringLiteral("🚀 X11 hot-key monitor: Starting unified monitoring..."));
    // Stored before installing, so it remains set if installation throws.
    hotkeyEventHandler_ = std::move(handler);
    const HotKeyService::InstallResult installed = service_.installEventHandler(&HotkeyEventMonitor::systemCallback);
    if (installed.status != HotKeyService::kNoError)
        throw EventMonitorError::failedToCreateEventHandler(installed.status);
    eventHandler_ = installed.handler;
    writeLine_(QStringLiteral("✅ X11 hot-key monitor: Event handler installed successfully"));
}

void HotkeyEventMonitor::stopMonitoring()
{
    // Copies the registrations under the lock, then calls the service without holding it.
    std::vector<HotkeyRegistration> registrations;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [hotkey, registration] : state_.registrations)
            registrations.push_back(registration);
    }
    for (const HotkeyRegistration& registration : registrations)
        service_.unregisterHotKey(registration.ref);
    {
        std::lock_guard lock(mutex_);
        state_.registrations.clear();
        state_.idMap.clear();
    }
    if (eventHandler_) {
        service_.removeEventHandler(*eventHandler_);
        eventHandler_.reset();
    }
    hotkeyEventHandler_ = nullptr;
    writeLine_(QStringLiteral("🛑 X11 hot-key monitor: Stopped monitoring"));
}

void HotkeyEventMonitor::registerHotkey(const Hotkey& hotkey)
{
    std::uint32_t id = 0;
    {
        std::unique_lock lock(mutex_);
        if (state_.registrations.contains(hotkey)) {
            lock.unlock();
            writeLine_(QStringLiteral("⚠️  X11 hot-key monitor: Hotkey already registered: %1").arg(keyText(hotkey)));
            return;
        }
        // The id is taken before the service call, so a refused registration still uses it up:
        // with nextID at 5, a failure means the next success gets 6.
        id = state_.nextID++;
    }
    const bool isFunctionKey = hotkey.key == KeyCode::Function;
    if (isFunctionKey) {
        writeLine_(QStringLiteral("🔑 X11 hot-key monitor: Registering fn key (code: %1, modifiers: %2)")
                       .arg(QString::number(hotkey.key.rawValue()), QString::number(hotkey.modifiers.carbonModifiers())));
    }
    const auto modifiers = static_cast<std::uint32_t>(hotkey.modifiers.rawValue()) & kModifierBits;
    const HotKeyService::RegisterResult result = service_.registerHotKey(hotkey.key.rawValue(), modifiers, id);
    // Success needs both a no-error status and a returned reference; otherwise the status is
    // thrown, even if it reads as no error.
    if (result.status == HotKeyService::kNoError && result.hotKey) {
        {
            std::lock_guard lock(mutex_);
            // Both maps are updated together, so handle() can go from an event's id to the hot key
            // and unregister() from the hot key to the id.
            state_.registrations.insert_or_assign(hotkey, HotkeyRegistration{id, hotkey, *result.hotKey});
            state_.idMap.insert_or_assign(id, hotkey);
        }
        writeLine_(QStringLiteral("✅ X11 hot-key monitor: Grabbed hotkey: %1 with ID: %2").arg(keyText(hotkey), QString::number(id)));
        return;
    }
    if (isFunctionKey) {
        writeLine_(QStringLiteral("❌ X11 hot-key monitor: Failed to register fn key - status: %1").arg(result.status));
        writeLine_(QStringLiteral("   The fn key never reaches X11 clients: no key grab can hold it"));
        writeLine_(QStringLiteral("   Use another key with Ctrl, Alt, Shift or Super"));
    }
    throw EventMonitorError::failedToRegisterHotkey(result.status);
}

void HotkeyEventMonitor::unregister(const Hotkey& hotkey)
{
    std::optional<HotkeyRegistration> registration;
    {
        std::lock_guard lock(mutex_);
        if (const auto it = state_.registrations.find(hotkey); it != state_.registrations.end())
            registration = it->second;
    }
    if (!registration) {
        writeLine_(QStringLiteral("⚠️  X11 hot-key monitor: Hotkey not registered: %1").arg(keyText(hotkey)));
        return;
    }
    // A service failure is only logged; the entry is removed from both maps regardless.
    if (const HotKeyService::Status status = service_.unregisterHotKey(registration->ref); status != HotKeyService::kNoError)
        writeLine_(QStringLiteral("❌ X11 hot-key monitor: Failed to unregister hotkey: %1").arg(status));
    {
        std::lock_guard lock(mutex_);
        state_.registrations.erase(hotkey);
        state_.idMap.erase(registration->id);
    }
    writeLine_(QStringLiteral("✅ X11 hot-key monitor: Unregistered hotkey: %1").arg(keyText(hotkey)));
}

HotKeyService::Status HotkeyEventMonitor::systemCallback(const HotKeyService::Event& event)
{
    HotkeyEventMonitor* monitor = nullptr;
    {
        std::lock_guard lock(currentMonitorMutex);
        monitor = currentMonitor;
    }
    if (monitor)
        monitor->handle(event);
    // Reports no error to the service even when no monitor is alive to take the event.
    return HotKeyService::kNoError;
}

void HotkeyEventMonitor::handle(const HotKeyService::Event& event)
{
    std::optional<Hotkey> hotkey;
    {
        std::lock_guard lock(mutex_);
        // Events whose id is no longer in the map, for example after unregister, are logged and
        // dropped.
        if (const auto it = state_.idMap.find(event.hotKeyId); it != state_.idMap.end())
            hotkey = it->second;
    }
    if (!hotkey) {
        writeLine_(QStringLiteral("⚠️  X11 hot-key monitor: Unknown hotkey ID: %1").arg(event.hotKeyId));
        return;
    }
    const bool pressed = event.kind == HotKeyService::EventKind::Pressed;
    writeLine_(QStringLiteral("🔥 X11 hot-key monitor: Hotkey %1: %2")
                   .arg(pressed ? QStringLiteral("pressed") : QStringLiteral("released"), keyText(*hotkey)));
    if (!hotkeyEventHandler_) {
        writeLine_(QStringLiteral("⚠️ X11 hot-key monitor: No handler registered"));
        return;
    }
    writeLine_(QStringLiteral("📡 X11 hot-key monitor: Calling unified handler"));
    // Called after the lock is released, so the handler may register or unregister hot keys
    // without blocking on mutex_.
    hotkeyEventHandler_(*hotkey, pressed);
}

}  // namespace HotkeyKit
