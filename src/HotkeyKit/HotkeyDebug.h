#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace HotkeyKit {

// The switches of the library's own debug log; off by default.
struct HotkeyDebugConfiguration {
    bool isEnabled = false;
    // Receives each finished line; without it lines go to standard output.
    std::function<void(const QString& line)> logger;
    bool logAllKeyEvents = false;
    bool logRegistrationEvents = true;
    bool logConflicts = true;

    // Everything on, no logger.
    static HotkeyDebugConfiguration verbose() { return {true, {}, true, true, true}; }
};

// The categories of the debug log. The line shows the case name
// ("registration"); the raw value is "Registration".
enum class HotkeyDebugCategory { General, KeyEvent, Registration, Conflict, System, Error };

QString rawValue(HotkeyDebugCategory category);
QString caseName(HotkeyDebugCategory category);
// Exact, case-sensitive.
std::optional<HotkeyDebugCategory> debugCategoryFromRawValue(const QString& rawValue);

}  // namespace HotkeyKit
