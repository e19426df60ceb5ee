/*
 * Keeps two maps in step: identifier to registration, and hot key to identifier, each behind its
 * own mutex. Methods that change both maps take the registrations lock first and the map lock
 * second. Lookups by hot key go through identifierOf before the registration is read. Registering
 * checks the identifier and then the hot key before inserting into either map.
 */
#include "HotkeyKit/HotkeyRegistry.h"

#include "HotkeyKit/HotkeyError.h"

namespace HotkeyKit {

HotkeyRegistry::HotkeyRegistry(const ondral::platform::Clock& clock) : clock_(clock) {}

void HotkeyRegistry::registerHotkey(const HotkeyRegistration& registration)
{
    std::lock_guard lock(registrationsMutex_);
    // Both checks run before any insert, so a thrown error leaves both maps unchanged.
    if (registrations_.contains(registration.identifier))
        throw HotkeyError::hotkeyAlreadyRegistered(registration.identifier.value);
    // identifierOf takes the map lock while the registrations lock is held, which keeps the single
    // lock order.
    if (std::optional<HotkeyIdentifier> holder = identifierOf(registration.hotkey)) {
        throw HotkeyError::conflictDetected(HotkeyConflict(registration.hotkey, HotkeyConflict::ConflictType::application(holder->value),
                                                           HotkeyConflict::ConflictSeverity::Blocking));
    }
    registrations_.insert_or_assign(registration.identifier, registration);
    std::lock_guard mapLock(hotkeyToIdentifierMutex_);
    hotkeyToIdentifier_.insert_or_assign(registration.hotkey, registration.identifier);
}

std::optional<HotkeyRegistration> HotkeyRegistry::unregister(const HotkeyIdentifier& identifier)
{
    std::lock_guard lock(registrationsMutex_);
    // extract takes the entry out whole, so its hot key can be erased from the other map and the
    // registration then moved out.
    auto node = registrations_.extract(identifier);
    if (node.empty())
        return std::nullopt;
    std::lock_guard mapLock(hotkeyToIdentifierMutex_);
    hotkeyToIdentifier_.erase(node.mapped().hotkey);
    return std::move(node.mapped());
}

std::optional<HotkeyRegistration> HotkeyRegistry::registration(const Hotkey& hotkey) const
{
    const std::optional<HotkeyIdentifier> identifier = identifierOf(hotkey);
    return identifier ? registration(*identifier) : std::nullopt;
}

std::optional<HotkeyRegistration> HotkeyRegistry::registration(const HotkeyIdentifier& identifier) const
{
    std::lock_guard lock(registrationsMutex_);
    const auto it = registrations_.find(identifier);
    return it == registrations_.end() ? std::nullopt : std::optional(it->second);
}

std::optional<HotkeyRegistration> HotkeyRegistry::recordTrigger(const Hotkey& hotkey)
{
    // The map lock is released before the registrations lock is taken, so a registration removed
    // between the two lookups gives none.
    const std::optional<HotkeyIdentifier> identifier = identifierOf(hotkey);
    if (!identifier)
        return std::nullopt;
    std::lock_guard lock(registrationsMutex_);
    const auto it = registrations_.find(*identifier);
    if (it == registrations_.end())
        return std::nullopt;
    // The update happens in place under the registrations lock, so concurrent presses each add
    // one, and the copy returned carries the new count.
    it->second.metadata.lastTriggered = clock_.now();
    ++it->second.metadata.triggerCount;
    return it->second;
}

std::vector<Hotkey> HotkeyRegistry::removeAll()
{
    std::lock_guard lock(registrationsMutex_);
    // hotkeys() takes only the map lock, so calling it here keeps the lock order.
    std::vector<Hotkey> removed = hotkeys();
    registrations_.clear();
    std::lock_guard mapLock(hotkeyToIdentifierMutex_);
    hotkeyToIdentifier_.clear();
    return removed;
}

std::size_t HotkeyRegistry::count() const
{
    std::lock_guard lock(registrationsMutex_);
    return registrations_.size();
}

std::vector<Hotkey> HotkeyRegistry::hotkeys() const
{
    std::lock_guard lock(hotkeyToIdentifierMutex_);
    std::vector<Hotkey> out;
    out.reserve(hotkeyToIdentifier_.size());
    // The order follows the unordered map, so it is unspecified.
    for (const auto& [hotkey, identifier] : hotkeyToIdentifier_)
        out.push_back(hotkey);
    return out;
}

std::optional<HotkeyIdentifier> HotkeyRegistry::identifierOf(const Hotkey& hotkey) const
{
    std::lock_guard lock(hotkeyToIdentifierMutex_);
    const auto it = hotkeyToIdentifier_.find(hotkey);
    return it == hotkeyToIdentifier_.end() ? std::nullopt : std::optional(it->second);
}

}  // namespace HotkeyKit
