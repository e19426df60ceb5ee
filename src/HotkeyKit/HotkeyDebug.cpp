/*
 * Keeps one process-wide debug configuration for HotkeyManager and writes timestamped log lines
 * through it. Each category has a raw value and a case name, looked up in a table by enum
 * position. enableDebugMode replaces the configuration. debugLog checks isEnabled and the
 * per-category switch before formatting a line, then hands it to the configured logger or, without
 * one, to standard output.
 */
#include "HotkeyKit/HotkeyDebug.h"

#include "HotkeyKit/ConsoleOutput.h"
#include "HotkeyKit/HotkeyManager.h"

#include <QDateTime>

namespace HotkeyKit {

namespace {

struct CategoryNames {
    HotkeyDebugCategory category;
    const char* rawValue;
    const char* caseName;
};

// Rows must stay in enum declaration order, because namesOf indexes this array by the enum's
// integer value.
constexpr CategoryNames kCategories[] = {
    {HotkeyDebugCategory::General, "General", "general"},
    {HotkeyDebugCategory::KeyEvent, "KeyEvent", "keyEvent"},
    {HotkeyDebugCategory::Registration, "Registration", "registration"},
    {HotkeyDebugCategory::Conflict, "Conflict", "conflict"},
    {HotkeyDebugCategory::System, "System", "system"},
    {HotkeyDebugCategory::Error, "Error", "error"},
};

const CategoryNames& namesOf(HotkeyDebugCategory category)
{
    return kCategories[static_cast<int>(category)];
}

// General, System and Error have no switch of their own and always pass once logging is enabled.
bool passesFilter(const HotkeyDebugConfiguration& configuration, HotkeyDebugCategory category)
{
    switch (category) {
    case HotkeyDebugCategory::KeyEvent: return configuration.logAllKeyEvents;
    case HotkeyDebugCategory::Registration: return configuration.logRegistrationEvents;
    case HotkeyDebugCategory::Conflict: return configuration.logConflicts;
    default: return true;
    }
}

}  // namespace

QString rawValue(HotkeyDebugCategory category)
{
    return QLatin1String(namesOf(category).rawValue);
}

QString caseName(HotkeyDebugCategory category)
{
    return QLatin1String(namesOf(category).caseName);
}

std::optional<HotkeyDebugCategory> debugCategoryFromRawValue(const QString& raw)
{
    for (const CategoryNames& names : kCategories) {
        if (raw == QLatin1String(names.rawValue))
            return names.category;
    }
    return std::nullopt;
}

HotkeyDebugConfiguration& HotkeyManager::debugConfiguration()
{
    static HotkeyDebugConfiguration configuration;
    return configuration;
}

void HotkeyManager::enableDebugMode(std::optional<HotkeyDebugConfiguration> configuration)
{
    // Without an argument the verbose set is used; isEnabled is then forced on, whatever the
    // passed configuration said.
    debugConfiguration() = configuration ? std::move(*configuration) : HotkeyDebugConfiguration::verbose();
    debugConfiguration().isEnabled = true;
    debugLog(QStringLiteral("Debug mode enabled"), DebugCategory::General);
}

void HotkeyManager::disableDebugMode()
{
    // Logged before switching off, so this closing line is still written.
    debugLog(QStringLiteral("Debug mode disabled"), DebugCategory::General);
    debugConfiguration().isEnabled = false;
}

bool HotkeyManager::writesDebugLog(DebugCategory category)
{
    const HotkeyDebugConfiguration& configuration = debugConfiguration();
    return configuration.isEnabled && passesFilter(configuration, category);
}

void HotkeyManager::debugLog(const QString& message, DebugCategory category)
{
    if (!writesDebugLog(category))
        return;
    const HotkeyDebugConfiguration& configuration = debugConfiguration();
    const QString time = QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    // A registration message becomes "[HH:mm:ss.zzz] [HotkeyManager] [registration] message",
    // using the lower-case case name rather than the raw value.
    const QString line = QStringLiteral("[%1] [HotkeyManager] [%2] %3").arg(time, caseName(category), message);
    if (configuration.logger)
        configuration.logger(line);
    else
        writeToStandardOutput(line);
}

}  // namespace HotkeyKit
