/*
 * Pairs a HotkeyManager with a HotkeyStorage so hot keys survive restarts, while their actions
 * live only in this object's actionRegistry_. Each registration is recorded locally first, handed
 * to the manager, and saved last; updates and removals touch the same three places in the same
 * order. restoreHotkeys() reads the storage and re-registers only identifiers whose actions were
 * recorded earlier in this process, so actions must be registered before it is called.
 */
#include "HotkeyKit/PersistentHotkeyManager.h"

#include "HotkeyKit/HotkeyParser.h"

namespace HotkeyKit {

PersistentHotkeyManager::PersistentHotkeyManager(std::shared_ptr<HotkeyStorage> storage, HotkeyManager* manager)
    : manager_(manager ? *manager : HotkeyManager::shared()), storage_(std::move(storage))
{
}

PersistentHotkeyManager::PersistentHotkeyManager(ondral::platform::UserDefaults& userDefaults, const QString& keyPrefix,
                                                 HotkeyManager* manager)
    : PersistentHotkeyManager(std::make_shared<UserDefaultsHotkeyStorage>(userDefaults, keyPrefix), manager)
{
}

void PersistentHotkeyManager::registerHotkey(const QString& identifier, const Hotkey& hotkey, Action action)
{
    // Recorded before the manager is asked, so the identifier stays in the registry even when
    // registerHotkey below throws.
    actionRegistry_.insert_or_assign(identifier, HotkeyActionInfo{action, hotkey});
    manager_.registerHotkey(identifier, hotkey, std::move(action));
    // Saved last, so the storage only gets hot keys the manager has accepted.
    storage_->save(hotkey, identifier);
}

void PersistentHotkeyManager::registerShortcutString(const QString& identifier, const QString& shortcut, Action action)
{
    const std::optional<Hotkey> parsed = HotkeyParser::parse(shortcut);
    if (!parsed) {
        throw HotkeyError::invalidHotkey(
            ValidationIssue::invalidCombination(QStringLiteral("Invalid hotkey string: ") + shortcut));
    }
    registerHotkey(identifier, *parsed, std::move(action));  // parsed hot keys are taps
}

void PersistentHotkeyManager::updateHotkey(const QString& identifier, const Hotkey& hotkey)
{
    // Only identifiers registered through this object can be updated; their recorded action is
    // reused with the new hot key.
    const auto recorded = actionRegistry_.find(identifier);
    if (recorded == actionRegistry_.end())
        throw HotkeyError::hotkeyNotRegistered(identifier);
    manager_.unregister(HotkeyIdentifier(identifier));
    recorded->second.hotkey = hotkey;
    manager_.registerHotkey(identifier, hotkey, recorded->second.action);
    storage_->save(hotkey, identifier);
}

void PersistentHotkeyManager::unregister(const QString& identifier)
{
    // There is no lookup first, so an identifier unknown here is still passed to the manager and
    // the storage.
    manager_.unregister(HotkeyIdentifier(identifier));
    actionRegistry_.erase(identifier);
    storage_->remove(identifier);
}

void PersistentHotkeyManager::unregisterAll()
{
    manager_.unregisterAll();
    actionRegistry_.clear();
    storage_->clearAll();
}

void PersistentHotkeyManager::restoreHotkeys()
{
    // std::map walks identifiers in sorted order; stored entries without a recorded action are
    // skipped, and the registry's hot key is left as it was.
    const std::map<QString, Hotkey> stored = storage_->loadAll();
    for (const auto& [identifier, hotkey] : stored) {
        const auto recorded = actionRegistry_.find(identifier);
        if (recorded == actionRegistry_.end())
            continue;
        manager_.registerHotkey(identifier, hotkey, recorded->second.action);
    }
}

std::optional<Hotkey> PersistentHotkeyManager::hotkey(const QString& identifier) const
{
    const auto recorded = actionRegistry_.find(identifier);
    return recorded == actionRegistry_.end() ? std::nullopt : std::optional(recorded->second.hotkey);
}

QStringList PersistentHotkeyManager::registeredIdentifiers() const
{
    QStringList identifiers;
    for (const auto& [identifier, info] : actionRegistry_)
        identifiers << identifier;
    return identifiers;
}

}  // namespace HotkeyKit
