#pragma once

#include "HotkeyKit/HotkeyConflict.h"

#include <QString>

#include <memory>
#include <unordered_map>
#include <vector>

namespace HotkeyKit {

class HotkeyRegistry;

// Shortcuts common applications use: on Linux, those with Ctrl.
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

    // Whether the table of system shortcuts takes part (it does unless
    // turned off): it describes one desktop, and an owner running elsewhere
    // leaves it out.
    bool checksSystemHotkeys() const { return checksSystemHotkeys_; }
    void setChecksSystemHotkeys(bool checks) { checksSystemHotkeys_ = checks; }

    static const std::unordered_map<Hotkey, QString>& systemHotkeys();

private:
    std::shared_ptr<const HotkeyRegistry> registry_;
    bool checksSystemHotkeys_ = true;
};

}  // namespace HotkeyKit
