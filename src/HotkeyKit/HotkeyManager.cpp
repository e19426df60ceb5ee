/*
 * Turns registration requests into checked records in a shared HotkeyRegistry and into system hot
 * keys through HotkeyEventMonitor, then runs the stored actions when the system reports presses
 * and releases. Every registration path ends in registerHotkey(const HotkeyRegistration&), which
 * checks first and removes the record again if the system refuses. System callbacks only queue
 * handleHotkeyEvent on the manager's thread, tagged with a per-hot-key generation counter that
 * endEvents bumps whenever a hot key leaves the system, so events already queued for it are
 * dropped. Held hot keys wait in held_ and repeating ones in repeatTimers_ until a release, an
 * unregistration or stopMonitoring ends them.
 */
#include "HotkeyKit/HotkeyManager.h"

#include "HotkeyKit/HotkeyParser.h"
#include "HotkeyKit/Json.h"

#include <QJsonObject>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace HotkeyKit {

using ondral::platform::HotKeyService;

namespace {

// A repeat interval in whole milliseconds; at least 1 ms so that a zero or
// negative interval from stored data cannot spin the event loop, and
// non-finite values never reach an integer conversion.
std::chrono::milliseconds repeatInterval(double seconds)
{
    // Worked values: 0.25 s gives 250 ms, 0 or -3 clamp to 1 ms, 0.0004 s rounds up to 1 ms, and
    // +infinity clamps to 86,400,000 ms. NaN is tested first because every comparison with NaN is
    // false, so std::clamp would pass it through unchanged.
    const double ms = std::isnan(seconds) ? 1.0 : std::clamp(seconds * 1000.0, 1.0, 86'400'000.0);
    return std::chrono::milliseconds(std::llround(ms));
}

std::uint64_t generationOf(const std::unordered_map<Hotkey, std::uint64_t>& generations, const Hotkey& hotkey)
{
    const auto it = generations.find(hotkey);
    // A hot key never taken from the system has no entry and reads as generation 0. The only
    // change this code makes to an entry is an increment, so an event stamped with an older value
    // never matches again.
    return it == generations.end() ? 0 : it->second;
}

}  // namespace

// Members are initialised in declaration order, which builds registry_ before the ConflictResolver
// that shares it, and builds the resolver before the validator that is given it.
HotkeyManager::HotkeyManager(HotKeyService& service, ondral::platform::Scheduler& scheduler,
                             const ondral::platform::Clock& clock, LineWriter monitorOutput, QObject* parent)
    : QObject(parent),
      scheduler_(scheduler),
      clock_(clock),
      registry_(std::make_shared<HotkeyRegistry>(clock)),
      conflictResolver_(std::make_shared<ConflictResolver>(registry_)),
      validator_({std::make_shared<ModifierRequirementRule>(), std::make_shared<ModifierKeyRule>(),
                  std::make_shared<PasteKeyRule>()},
                 conflictResolver_),
      eventMonitor_(service, std::move(monitorOutput))
{
}

HotkeyManager::~HotkeyManager()
{
    // Cancels every scheduled repeat so that no timer keeps running actions after the manager is
    // gone. eventMonitor_, declared last, is then the first member destroyed.
    stopAllRepeats();
}

HotkeyManager& HotkeyManager::shared()
{
    // Lives until the process ends, like the application that uses it.
    static HotkeyManager* manager = new HotkeyManager(HotKeyService::system());
    return *manager;
}

// ---- registration ----

void HotkeyManager::registerHotkey(const HotkeyIdentifier& identifier, const Hotkey& hotkey, Action action)
{
    // The registration's metadata starts at the current clock time, and the single callback
    // becomes a tap action.
    registerHotkey(HotkeyRegistration{identifier, hotkey, HotkeyAction::tap(std::move(action)), {clock_.now(), {}, 0}});
}

void HotkeyManager::registerHoldAndRelease(const HotkeyIdentifier& identifier, const Hotkey& hotkey, HotkeyBehavior behavior,
                                           Action onPress, Action onRelease)
{
    std::optional<HotkeyAction> action;
    // HoldAndRelease throws before the registry or the system is touched when onRelease is empty,
    // so a recorded hold never lacks its release action.
    switch (behavior.kind()) {
    case HotkeyBehavior::Kind::Repeat:
        action = HotkeyAction::repeat(std::move(onPress), behavior.interval());
        break;
    case HotkeyBehavior::Kind::Tap:
        action = HotkeyAction::tap(std::move(onPress));
        break;
    case HotkeyBehavior::Kind::HoldAndRelease:
        if (!onRelease)
            throw HotkeyError::invalidIdentifier(QStringLiteral("Hold behavior requires both onPress and onRelease"));
        action = HotkeyAction::holdRelease(std::move(onPress), std::move(onRelease));
        break;
    }
    registerHotkey(HotkeyRegistration{identifier, hotkey, std::move(*action), {clock_.now(), {}, 0}});
}

void HotkeyManager::registerShortcutString(const HotkeyIdentifier& identifier, const QString& shortcut, Action action)
{
    const std::optional<Hotkey> parsed = HotkeyParser::parse(shortcut);
    if (!parsed) {
        // A text the parser cannot read becomes an invalidHotkey error whose issue quotes the
        // text. For example, "Cmd+" has no key piece and gives "Invalid shortcut string: Cmd+".
        throw HotkeyError::invalidHotkey(
            ValidationIssue::invalidCombination(QStringLiteral("Invalid shortcut string: ") + shortcut));
    }
    registerHotkey(identifier, *parsed, std::move(action));  // parsed hot keys are taps
}

void HotkeyManager::registerHotkey(const HotkeyRegistration& registration)
{
    const HotkeyIdentifier& identifier = registration.identifier;
    const Hotkey& hotkey = registration.hotkey;

    // The order is validation, conflicts, registry, system. A hot key that fails any check
    // therefore leaves neither a record nor a system registration behind.
    const HotkeyValidationResult validation = validate(hotkey);
    if (!validation.isValid) {
        // An invalid result with no issues still throws, using a generic combination issue, so
        // callers always get one issue to show.
        throw HotkeyError::invalidHotkey(validation.issues.empty()
                                             ? ValidationIssue::invalidCombination(QStringLiteral("Unknown validation error"))
                                             : validation.issues.front());
    }

    const std::vector<HotkeyConflict> conflicts = checkConflicts(hotkey);
    // Only a blocking conflict refuses the registration. Warnings and informational conflicts are
    // kept and reported to the delegate once the registration succeeds.
    const auto blocking = std::find_if(conflicts.begin(), conflicts.end(), [](const HotkeyConflict& c) {
        return c.severity == HotkeyConflict::ConflictSeverity::Blocking;
    });
    if (blocking != conflicts.end())
        throw HotkeyError::conflictDetected(*blocking);

    // If the system step below throws, this record is removed again, so the registry and the
    // system stay in step.
    registry_->registerHotkey(registration);

    // The first successful registration starts the monitor. A failed start throws HotkeyError, not
    // EventMonitorError, so the catch-all below removes the record and rethrows it.
    try {
        if (!isMonitoring())
            startMonitoring();
        eventMonitor_.registerHotkey(hotkey);
    } catch (const EventMonitorError& error) {
        registry_->unregister(identifier);
        // Say what the refusal means: a key missing from the layout and a
        // combination another program holds call for different remedies.
        throw HotkeyError::systemError(error.errorDescription() + QStringLiteral(": ") + HotKeyService::statusDescription(error.status()), 0);
    } catch (...) {
        registry_->unregister(identifier);
        throw;
    }

    if (writesDebugLog(DebugCategory::Registration))
        debugLog(QStringLiteral("Registered hotkey '%1': %2").arg(identifier.value, hotkey.keyLabels()), DebugCategory::Registration);

    // Reached only after success, so only non-blocking conflicts are reported. delegate() is read
    // on each pass, so a delegate destroyed during the loop is not called again.
    for (const HotkeyConflict& conflict : conflicts) {
        if (HotkeyManagerDelegate* d = delegate())
            d->didDetectConflict(*this, conflict);
    }
}

void HotkeyManager::unregister(const HotkeyIdentifier& identifier)
{
    // The registry is consulted first, so an unknown identifier returns without touching the
    // system.
    const std::optional<HotkeyRegistration> removed = registry_->unregister(identifier);
    if (!removed)
        return;
    releaseFromSystem(removed->hotkey);
    if (writesDebugLog(DebugCategory::Registration))
        debugLog(QStringLiteral("Unregistered hotkey '%1'").arg(identifier.value), DebugCategory::Registration);
    // The last removal also stops the monitor, and the next registration starts it again.
    if (registry_->count() == 0)
        stopMonitoring();
}

void HotkeyManager::unregister(const Hotkey& hotkey)
{
    // Finds the identifier that owns the hot key, then removes by that identifier. Unlike the
    // identifier overload, this path writes no debug line.
    const std::optional<HotkeyRegistration> holder = registry_->registration(hotkey);
    if (!holder || !registry_->unregister(holder->identifier))
        return;
    releaseFromSystem(holder->hotkey);
    if (registry_->count() == 0)
        stopMonitoring();
}

void HotkeyManager::unregisterAll()
{
    const std::vector<Hotkey> removed = registry_->removeAll();
    for (const Hotkey& hotkey : removed)
        releaseFromSystem(hotkey);
    // The monitor stops only when something was removed; with nothing registered it is left as it
    // is.
    if (!removed.empty())
        stopMonitoring();
}

void HotkeyManager::releaseFromSystem(const Hotkey& hotkey)
{
    // The system stops reporting the key before its pending events are invalidated and its hold is
    // ended.
    eventMonitor_.unregister(hotkey);
    endEvents(hotkey);
}

void HotkeyManager::endEvents(const Hotkey& hotkey)
{
    // A press on its way would start what no release ends: the system keeps
    // the rest of a hold from a registration made again meanwhile.
    ++generations_[hotkey];
    // Runs onRelease for a held hold-and-release press or cancels a repeat; for a tap or a key
    // that is not held it does nothing.
    endHold(hotkey);
}

// ---- queries ----

HotkeyValidationResult HotkeyManager::validate(const Hotkey& hotkey) const
{
    return validator_.validate(hotkey);
}

std::vector<HotkeyConflict> HotkeyManager::checkConflicts(const Hotkey& hotkey) const
{
    return conflictResolver_->checkConflicts(hotkey);
}

bool HotkeyManager::isRegistered(const Hotkey& hotkey) const
{
    return registry_->registration(hotkey).has_value();
}

std::optional<Hotkey> HotkeyManager::hotkey(const HotkeyIdentifier& identifier) const
{
    const std::optional<HotkeyRegistration> registration = registry_->registration(identifier);
    return registration ? std::optional(registration->hotkey) : std::nullopt;
}

std::vector<Hotkey> HotkeyManager::registeredHotkeys() const
{
    return registry_->hotkeys();
}

// ---- monitoring ----

void HotkeyManager::startMonitoring()
{
    if (isMonitoring())
        return;
    // The QPointer lets the system callback tell whether the manager still exists. The queued
    // functor has the manager as its context object, so Qt discards it if the manager is deleted
    // before it runs.
    const QPointer<HotkeyManager> self(this);
    try {
        eventMonitor_.startMonitoring([self](const Hotkey& hotkey, bool pressed) {
            if (!self)
                return;
            // The system callback only schedules the work; a manager that is
            // gone by then drops it.
            QMetaObject::invokeMethod(
                self.data(),
                [manager = self.data(), hotkey, pressed, generation = generationOf(self->generations_, hotkey)] {
                    manager->handleHotkeyEvent(hotkey, pressed, generation);
                },
                Qt::QueuedConnection);
        });
    } catch (const EventMonitorError& error) {
        // The delegate receives the monitor's own error; the caller only gets
        // eventMonitoringUnavailable.
        if (HotkeyManagerDelegate* d = delegate())
            d->didFailToStartMonitoring(*this, error);
        throw HotkeyError::eventMonitoringUnavailable();
    }
    debugLog(QStringLiteral("Started the X11 hot-key monitor"), DebugCategory::System);
}

void HotkeyManager::stopMonitoring()
{
    // Repeats are cancelled even when the monitor is not running, so stopping from any state
    // leaves no timer behind.
    stopAllRepeats();
    if (!isMonitoring())
        return;
    eventMonitor_.stopMonitoring();
    // Every registered hot key gets a new generation and has its hold ended, so queued events are
    // dropped and each held hold-and-release press gets its onRelease.
    for (const Hotkey& hotkey : registry_->hotkeys())
        endEvents(hotkey);
    debugLog(QStringLiteral("Stopped the X11 hot-key monitor"), DebugCategory::System);
}

bool HotkeyManager::isMonitoring() const
{
    return eventMonitor_.isMonitoring();
}

HotkeyManagerDelegate* HotkeyManager::delegate() const
{
    // A destroyed delegate and no delegate at all both give null, because an empty weak pointer
    // counts as expired.
    return delegateLiveness_.expired() ? nullptr : delegate_;
}

void HotkeyManager::setDelegate(HotkeyManagerDelegate* delegate)
{
    delegate_ = delegate;
    // Only the liveness token is held weakly; delegate() never returns the raw pointer once that
    // token has expired.
    delegateLiveness_ = delegate ? delegate->liveness_ : std::weak_ptr<char>();
}

// ---- events ----

void HotkeyManager::handleHotkeyEvent(const Hotkey& hotkey, bool pressed, std::optional<std::uint64_t> generation)
{
    // An event with no generation, as from a direct call, always counts as current.
    const bool current = !generation || *generation == generationOf(generations_, hotkey);
    // A press is counted in the same lookup that finds the registration.
    const std::optional<HotkeyRegistration> registration =
        !current ? std::nullopt : pressed ? registry_->recordTrigger(hotkey) : registry_->registration(hotkey);
    const bool logs = writesDebugLog(DebugCategory::KeyEvent);
    if (!registration) {
        if (logs)
            debugLog(QStringLiteral("Received event for unregistered hotkey: %1").arg(hotkey.keyLabels()), DebugCategory::KeyEvent);
        return;
    }
    if (logs) {
        debugLog(QStringLiteral("Handling %1 event for hotkey '%2': %3")
                     .arg(pressed ? QStringLiteral("pressed") : QStringLiteral("released"), registration->identifier.value,
                          hotkey.keyLabels()),
                 DebugCategory::KeyEvent);
    }

    if (!pressed) {
        // A release never runs a tap again. It ends a recorded hold or repeat for this key and
        // otherwise does nothing.
        endHold(hotkey);
        return;
    }
    const HotkeyAction& action = registration->action;
    switch (action.kind) {
    case HotkeyAction::Kind::Tap:
        action.action();
        break;
    case HotkeyAction::Kind::HoldRelease:
        // The hold is recorded before the action runs, so a release or unregistration handled
        // during the action finds it and runs onRelease. A second press without a release replaces
        // the entry.
        held_.insert_or_assign(hotkey, action);
        action.action();
        break;
    case HotkeyAction::Kind::Repeat:
        held_.insert_or_assign(hotkey, action);
        // startRepeating runs the action once straight away and schedules the rest.
        startRepeating(hotkey, action.action, action.interval);
        break;
    }
}

void HotkeyManager::endHold(const Hotkey& hotkey)
{
    // Not held: released already, or its hold ended when it was taken away.
    const auto it = held_.find(hotkey);
    if (it == held_.end())
        return;
    // The entry is moved out and erased before onRelease runs, so a callback that reaches endHold
    // again for this key finds nothing, and onRelease runs only once.
    const HotkeyAction action = std::move(it->second);
    held_.erase(it);
    if (action.kind == HotkeyAction::Kind::HoldRelease)
        action.onRelease();
    else
        stopRepeating(hotkey);
}

void HotkeyManager::startRepeating(const Hotkey& hotkey, const Action& action, double interval)
{
    // A press that arrives while a repeat is running replaces its timer instead of adding a second
    // one.
    stopRepeating(hotkey);
    // Marks the key as held while the first run goes on: a release handled
    // meanwhile removes the mark, and then no timer starts.
    repeatTimers_[hotkey] = nullptr;
    action();
    const auto held = repeatTimers_.find(hotkey);
    // No entry means a release removed the mark during the first run. A non-null handle means a
    // nested press during that run already started its own timer, which is kept.
    if (held == repeatTimers_.end() || held->second)
        return;
    // Example: an interval of 0.1 s runs the action now and then every 100 ms until stopRepeating
    // cancels the handle. The timer captures a copy of the action, not the manager.
    held->second = scheduler_.every(repeatInterval(interval), [action] { action(); });
}

void HotkeyManager::stopRepeating(const Hotkey& hotkey)
{
    const auto it = repeatTimers_.find(hotkey);
    if (it == repeatTimers_.end())
        return;
    // The handle is null while the first run in startRepeating is still going. Erasing the entry
    // is what tells that run not to start its timer.
    if (it->second)
        it->second->cancel();
    repeatTimers_.erase(it);
}

void HotkeyManager::stopAllRepeats()
{
    for (auto& [hotkey, timer] : repeatTimers_) {
        if (timer)
            timer->cancel();
    }
    // held_ is left as it is; a later endHold for a repeat finds no timer and only erases the
    // hold.
    repeatTimers_.clear();
}

// ---- debug snapshot ----

HotkeyManager::DebugInfo HotkeyManager::debugInfo() const
{
    DebugInfo info;
    const std::vector<Hotkey> hotkeys = registry_->hotkeys();
    // Keyed by identifier string. std::map keeps the keys sorted, which fixes the order in which
    // toJsonText writes them.
    for (const Hotkey& hotkey : hotkeys) {
        if (const std::optional<HotkeyRegistration> registration = registry_->registration(hotkey))
            info.registeredShortcuts.insert_or_assign(registration->identifier.value, registration->hotkey);
    }
    info.registeredShortcutsCount = static_cast<qint64>(hotkeys.size());
    info.isMonitoring = !hotkeys.empty();
    info.hasAccessibilityPermissions = true;
    return info;
}

QByteArray HotkeyManager::DebugInfo::toJsonText() const
{
    json::OrderedObject shortcuts;
    // Each hot key's own JSON text is inserted raw, nested under its identifier.
    for (const auto& [identifier, hotkey] : registeredShortcuts)
        shortcuts.addRaw(identifier, hotkey.toJsonText());
    json::OrderedObject object;
    // The count is written as a JSON number, exact up to 2^53, which is the bound fromJson
    // enforces.
    object.add(QStringLiteral("registeredShortcutsCount"), static_cast<double>(registeredShortcutsCount))
        .addRaw(QStringLiteral("registeredShortcuts"), shortcuts.toJson())
        .add(QStringLiteral("isMonitoring"), isMonitoring)
        .add(QStringLiteral("hasAccessibilityPermissions"), hasAccessibilityPermissions);
    if (lastError)
        object.add(QStringLiteral("lastError"), *lastError);
    return object.toJson();
}

HotkeyManager::DebugInfo HotkeyManager::DebugInfo::fromJson(const QJsonValue& json)
{
    const QJsonObject object = json::requireObject(json, QStringLiteral("a debug snapshot"));
    DebugInfo info;
    info.registeredShortcutsCount = static_cast<qint64>(json::requireUnsigned(
        json::require(object, QStringLiteral("registeredShortcutsCount")), quint64(1) << 53, QStringLiteral("registeredShortcutsCount")));
    const QJsonObject shortcuts =
        json::requireObject(json::require(object, QStringLiteral("registeredShortcuts")), QStringLiteral("registeredShortcuts"));
    for (auto it = shortcuts.begin(); it != shortcuts.end(); ++it)
        info.registeredShortcuts.insert_or_assign(it.key(), Hotkey::fromJson(it.value()));
    info.isMonitoring = json::requireBool(json::require(object, QStringLiteral("isMonitoring")), QStringLiteral("isMonitoring"));
    info.hasAccessibilityPermissions = json::requireBool(json::require(object, QStringLiteral("hasAccessibilityPermissions")),
                                                         QStringLiteral("hasAccessibilityPermissions"));
    // A missing or a null lastError both mean none; any other value must be a string.
    if (const QJsonValue lastError = object.value(QStringLiteral("lastError")); !lastError.isUndefined() && !lastError.isNull())
        info.lastError = json::requireString(lastError, QStringLiteral("lastError"));
    return info;
}

}  // namespace HotkeyKit
