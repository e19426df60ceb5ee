#pragma once

#include "HotkeyKit/HotkeyConflict.h"

#include <QString>

#include <memory>
#include <unordered_map>
#include <vector>

namespace HotkeyKit {

class HotkeyRegistry;

// Shortcuts common applications use.
struct AppHotKeys {
    struct AppHotkey {
        QString appName;
        QString description;
        HotkeyConflict::ConflictSeverity severity;
    };

    static const std::unordered_map<Hotkey, AppHotkey>& hotkeys();
};

// Finds what a hot key collides with: a registration of the library
// (blocking), a system shortcut (blocking), a common application shortcut
// (warning or informational).
class ConflictResolver {
public:
    explicit ConflictResolver(std::shared_ptr<const HotkeyRegistry> registry);

    // Sorted by severity, blocking first; equal severities keep the order
    // registry, system, common application. At most one of each type.
    std::vector<HotkeyConflict> checkConflicts(const Hotkey& hotkey) const;

    static const std::unordered_map<Hotkey, QString>& systemHotkeys();

private:
    std::shared_ptr<const HotkeyRegistry> registry_;
};

}  // namespace HotkeyKit
