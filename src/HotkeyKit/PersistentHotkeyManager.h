#pragma once

#include "HotkeyKit/HotkeyManager.h"
#include "HotkeyKit/HotkeyStorage.h"

#include <QStringList>

#include <map>
#include <memory>
#include <optional>

namespace HotkeyKit {

// Registers hot keys through the hotkey manager and keeps each successfully
// registered one in a storage under its identifier. Actions are remembered
// for the running process only; restoreHotkeys() registers the stored hot
// keys of the identifiers whose actions it knows. No operation undoes an
// earlier step when a later one fails. Confined to the main thread.
class PersistentHotkeyManager {
public:
    // The manager is the shared one unless another is given.
    explicit PersistentHotkeyManager(std::shared_ptr<HotkeyStorage> storage, HotkeyManager* manager = nullptr);
    // A UserDefaultsHotkeyStorage with these two values.
    PersistentHotkeyManager(ondral::platform::UserDefaults& userDefaults, const QString& keyPrefix,
                            HotkeyManager* manager = nullptr);

    // Throws HotkeyError or HotkeyStorageError, unchanged.
    void registerHotkey(const QString& identifier, const Hotkey& hotkey, Action action);
    // A tap of the parsed text; an unreadable text throws before anything is recorded.
    void registerShortcutString(const QString& identifier, const QString& shortcut, Action action);
    // Moves an identifier registered through this object to another hot key.
    void updateHotkey(const QString& identifier, const Hotkey& hotkey);
    void unregister(const QString& identifier);
    // Unregisters everything of the manager, this object's or not.
    void unregisterAll();
    // Stops at the first registration that fails.
    void restoreHotkeys();

    // The hot key recorded with the identifier's action; the storage is not read.
    std::optional<Hotkey> hotkey(const QString& identifier) const;
    QStringList registeredIdentifiers() const;

    HotkeyManager& shortcutManager() const { return manager_; }
    HotkeyStorage& storage() const { return *storage_; }

private:
    struct HotkeyActionInfo {
        Action action;
        Hotkey hotkey;
    };

    HotkeyManager& manager_;
    std::shared_ptr<HotkeyStorage> storage_;
    std::map<QString, HotkeyActionInfo> actionRegistry_;
};

}  // namespace HotkeyKit
