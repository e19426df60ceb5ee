/*
 * Resets the settings by deleting each stored user-defaults key that is not on a fixed keep list.
 * It then brings the running application back in line with the store: the settings reload, the
 * login item is reapplied, the presets and the audio input return to their defaults, the shortcuts
 * are registered again, and two notifications go to the shell.
 */
#include "settings/SettingsReset.h"

#include "audio/AudioDeviceManager.h"
#include "core/AppNotifications.h"
#include "core/AppSettings.h"
#include "core/DeviceIdentifier.h"
#include "core/Logging.h"
#include "dictation/EngineDeviceIdentifier.h"
#include "dictation/PresetManager.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "shortcuts/ShortcutError.h"
#include "shortcuts/ShortcutManager.h"

namespace ondral {

const QStringList& SettingsReset::keptKeys()
{
    // A function-local static, built on the first call and shared after that. Its order does not
    // matter to isKept.
    static const QStringList keys{
        QStringLiteral("onboardingCompleted"),
        QStringLiteral("vocabularyGlobal"),
        QStringLiteral("vocabularyByBundleId"),
        QString::fromLatin1(PresetManager::customPresetsKey),
        DeviceIdentifier::kFallbackKey,
        EngineDeviceIdentifier::kStorageKey,
    };
    return keys;
}

bool SettingsReset::isKept(const QString& key)
{
    for (const QString& kept : keptKeys()) {
        // Matches exact keys and prefixes. For example, "vocabularyGlobal.unreadable.2" starts
        // with "vocabularyGlobal.unreadable" and is kept, while "vocabularyGlobalOld" matches
        // neither and is removed.
        if (key == kept || key.startsWith(kept + QStringLiteral(".unreadable")))
            return true;
    }
    return false;
}

void SettingsReset::resetAll()
{
    AppSettings& settings = parts_.settings;
    platform::UserDefaults& defaults = settings.userDefaults();
    // Key by key rather than the whole domain at once, so the store never
    // holds less than what is kept, whenever the process might end.
    for (const QString& key : defaults.storedKeys()) {
        if (!isKept(key))
            defaults.removeObject(key);
    }
    // A failed write is only logged. The steps below still run, so the application follows the
    // in-memory store.
    if (!defaults.synchronize())
        AppLogger::log(LogLevel::Error, LogCategory::Settings, QStringLiteral("The reset settings could not be written"));

    // What the application shows follows the store again.
    settings.reload();
    // This runs after reload, so the value read is the default, and writing it back goes through
    // the setter's login-item handling.
    settings.setLaunchAtLogin(settings.launchAtLogin());  // the login item follows the default
    parts_.presets.restoreDefaults();
    parts_.audioDevices.selectDevice(AudioDevice::systemDefault());
    // A shortcut registration failure is logged and does not stop the two notifications below.
    try {
        parts_.shortcuts.setupShortcuts();
    } catch (const ShortcutError& error) {
        AppLogger::log(LogLevel::Error, LogCategory::Settings,
                       QStringLiteral("Shortcuts not registered after the reset: ") + error.errorDescription());
    }
    // Posted last, once the settings hold their defaults, so the shell reads the reset values when
    // it applies them.
    parts_.notifications.post(QString::fromLatin1(notifications::menuBarVisibilityChanged));
    parts_.notifications.post(QString::fromLatin1(notifications::interfaceStyleChanged));
    AppLogger::log(LogLevel::Info, LogCategory::Settings, QStringLiteral("All settings were reset to their defaults"));
}

}  // namespace ondral
