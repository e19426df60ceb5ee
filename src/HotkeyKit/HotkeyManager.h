#pragma once

#include "HotkeyKit/HotkeyEventMonitor.h"
#include "HotkeyKit/ConflictResolver.h"
#include "HotkeyKit/HotkeyDebug.h"
#include "HotkeyKit/HotkeyError.h"
#include "HotkeyKit/HotkeyRegistry.h"
#include "HotkeyKit/HotkeyValidator.h"

#include "platform/Clock.h"
#include "platform/HotKeyService.h"
#include "platform/Scheduler.h"

#include <QByteArray>
#include <QJsonValue>
#include <QObject>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace HotkeyKit {

class HotkeyManager;

// Told about monitoring failures and conflicts. The manager holds its
// delegate weakly: a delegate that is destroyed is no longer called.
class HotkeyManagerDelegate {
public:
    virtual ~HotkeyManagerDelegate() = default;

    // Offered for owners; the library does not call these four.
    virtual void didRegisterHotkey(HotkeyManager& manager, const HotkeyIdentifier& identifier, const Hotkey& hotkey) = 0;
    virtual void didUnregisterHotkey(HotkeyManager& manager, const HotkeyIdentifier& identifier) = 0;
    // Monitoring could not start; the registration that needed it fails.
    virtual void didFailToStartMonitoring(HotkeyManager& manager, const EventMonitorError& error) = 0;
    // A warning or informational conflict of a registration that succeeded.
    virtual void didDetectConflict(HotkeyManager& manager, const HotkeyConflict& conflict) = 0;
    virtual void didPressHotkey(HotkeyManager& manager, const HotkeyIdentifier& identifier) = 0;
    virtual void didReleaseHotkey(HotkeyManager& manager, const HotkeyIdentifier& identifier) = 0;

private:
    friend class HotkeyManager;
    std::shared_ptr<char> liveness_ = std::make_shared<char>();
};

// The front of the library: validates a hot key, refuses it on a blocking
// conflict, records it, registers it with the system's hot-key service and
// runs its actions when it is pressed and released. Confined to the main
// thread; operations are synchronous and throw HotkeyError.
class HotkeyManager : public QObject {
    Q_OBJECT
public:
    using DebugCategory = HotkeyDebugCategory;

    // A snapshot of the manager's state.
    struct DebugInfo {
        qint64 registeredShortcutsCount = 0;
        std::map<QString, Hotkey> registeredShortcuts;  // identifier to hot key
        bool isMonitoring = false;
        bool hasAccessibilityPermissions = false;
        std::optional<QString> lastError;

        // Members in declaration order; no "lastError" member when there is none.
        QByteArray toJsonText() const;
        static DebugInfo fromJson(const QJsonValue& json);
    };

    explicit HotkeyManager(ondral::platform::HotKeyService& service,
                           ondral::platform::Scheduler& scheduler = ondral::platform::Scheduler::main(),
                           const ondral::platform::Clock& clock = ondral::platform::Clock::system(),
                           LineWriter monitorOutput = writeToStandardOutput, QObject* parent = nullptr);
    ~HotkeyManager() override;

    // The process-wide manager on the X11 hot-key service, made on first use.
    static HotkeyManager& shared();

    // A tap registration of one action.
    void registerHotkey(const HotkeyIdentifier& identifier, const Hotkey& hotkey, Action action);
    // The behaviour chooses the action kind: repeat runs onPress repeatedly,
    // tap ignores onRelease, hold and release needs both actions.
    void registerHoldAndRelease(const HotkeyIdentifier& identifier, const Hotkey& hotkey, HotkeyBehavior behavior,
                                Action onPress, Action onRelease = {});
    // Reads the text with HotkeyParser and registers a tap.
    void registerShortcutString(const HotkeyIdentifier& identifier, const QString& shortcut, Action action);
    // The common step: validation, conflict check, registry, system registration.
    void registerHotkey(const HotkeyRegistration& registration);

    // Not registered: nothing happens. A hot key held at that moment ends
    // as at its release, which no longer comes: onRelease runs, a repeat stops.
    void unregister(const HotkeyIdentifier& identifier);
    void unregister(const Hotkey& hotkey);
    void unregisterAll();

    HotkeyValidationResult validate(const Hotkey& hotkey) const;
    std::vector<HotkeyConflict> checkConflicts(const Hotkey& hotkey) const;
    // Whether the conflict check (and so registration) consults the table
    // of system shortcuts; on by default (ConflictResolver::checksSystemHotkeys).
    bool checksSystemHotkeys() const { return conflictResolver_->checksSystemHotkeys(); }
    void setChecksSystemHotkeys(bool checks) { conflictResolver_->setChecksSystemHotkeys(checks); }
    bool isRegistered(const Hotkey& hotkey) const;
    std::optional<Hotkey> hotkey(const HotkeyIdentifier& identifier) const;
    std::vector<Hotkey> registeredHotkeys() const;
    // The records, metadata included.
    const HotkeyRegistry& registry() const { return *registry_; }

    // Throws eventMonitoringUnavailable (after telling the delegate) when the
    // service refuses the event handler.
    void startMonitoring();
    // Removes every hot key from the system (the registry keeps them) and
    // ends every hold, as unregister does.
    void stopMonitoring();
    bool isMonitoring() const;

    HotkeyManagerDelegate* delegate() const;
    void setDelegate(HotkeyManagerDelegate* delegate);

    DebugInfo debugInfo() const;

    // The process-wide debug log: read and written directly.
    static HotkeyDebugConfiguration& debugConfiguration();
    // Stores the configuration (all on when none is given) and switches the log on.
    static void enableDebugMode(std::optional<HotkeyDebugConfiguration> configuration = std::nullopt);
    static void disableDebugMode();
    static void debugLog(const QString& message, DebugCategory category);
    // Whether debugLog writes a line of this category: checked before
    // building a message that costs something.
    static bool writesDebugLog(DebugCategory category);

private:
    friend class HotkeyTestHelper;

    // `generation`: the hot key's when the system reported the event; an
    // event of an older one belongs to a registration that is gone.
    void handleHotkeyEvent(const Hotkey& hotkey, bool pressed, std::optional<std::uint64_t> generation = std::nullopt);
    void startRepeating(const Hotkey& hotkey, const Action& action, double interval);
    void stopRepeating(const Hotkey& hotkey);
    void stopAllRepeats();
    void releaseFromSystem(const Hotkey& hotkey);
    // The hot key's events no longer reach the registration that had it:
    // those on their way are dropped, and a hold ends as at its release.
    void endEvents(const Hotkey& hotkey);
    void endHold(const Hotkey& hotkey);

    ondral::platform::Scheduler& scheduler_;
    const ondral::platform::Clock& clock_;
    HotkeyManagerDelegate* delegate_ = nullptr;
    std::weak_ptr<char> delegateLiveness_;
    std::shared_ptr<HotkeyRegistry> registry_;
    std::shared_ptr<ConflictResolver> conflictResolver_;
    StandardHotkeyValidator validator_;
    std::unordered_map<Hotkey, ondral::platform::ScheduledTaskHandle> repeatTimers_;
    // Hold-and-release and repeat hot keys pressed and not yet released, with
    // the action of their press.
    std::unordered_map<Hotkey, HotkeyAction> held_;
    // Counts each time a hot key was taken from the system.
    std::unordered_map<Hotkey, std::uint64_t> generations_;
    // Last, so that it is destroyed first and takes its system hot keys with it.
    HotkeyEventMonitor eventMonitor_;
};

}  // namespace HotkeyKit
