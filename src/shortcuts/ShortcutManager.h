#pragma once

#include "shortcuts/ShortcutError.h"

#include "HotkeyKit/ConsoleOutput.h"
#include "HotkeyKit/HotkeyManager.h"

#include "platform/Accessibility.h"

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace ondral {

class AppSettings;

namespace platform {
class NotificationCenter;
}  // namespace platform

// What registering a recorded combination for one of the application's
// shortcuts would meet, asked before the combination is stored.
struct ShortcutCheck {
    // Why the combination cannot be used (an invalid combination or a
    // blocking conflict), in words for people; none when it can.
    std::optional<QString> refusal;
    // The conflicts that do not block it: warnings first, then informational.
    std::vector<HotkeyKit::HotkeyConflict> conflicts;
};

// How one of the application's shortcuts stands after the last registration.
struct ShortcutState {
    // The settings text it was registered from (empty: nothing stored).
    QString storedText;
    // The combination registered for it; none when none could be.
    std::optional<HotkeyKit::Hotkey> registered;
    // Why the combination of the settings (or the default) is not the one
    // registered, in words for people; empty when it is.
    QString problem;

    friend bool operator==(const ShortcutState&, const ShortcutState&) = default;
};

// The application's global shortcuts: registers the toggle-recording,
// push-to-talk and cycle-presets hot keys from the settings through the
// hotkey library, and turns their presses into application notifications
// ("startRecordingShortcut", "stopRecordingShortcut", "cyclePresets"); it
// never drives the dictation itself. Keeps the application's reading of the
// permission global hot keys need: on X11, a display that offers XTEST and
// accepts key grabs. Reports its steps as lines on standard output.
//
// Each shortcut is registered on its own: one that is refused leaves the
// others working; its state says which combination works and why the one
// asked for does not, and the user is told once by a notification (again
// only when that changes). The library's table of another desktop's system
// shortcuts is not consulted: on X11 another client's grab is what holds a
// key, and registering finds it.
//
// Confined to the main thread. Registration is synchronous; the delegate
// callbacks of the hotkey library do their work in a later main-thread task.
class ShortcutManager : public QObject, public HotkeyKit::HotkeyManagerDelegate {
    Q_OBJECT
    Q_PROPERTY(bool isRecordingShortcutActive READ isRecordingShortcutActive WRITE setRecordingShortcutActive NOTIFY
                   isRecordingShortcutActiveChanged)
    Q_PROPERTY(bool hasAccessibilityPermissions READ hasAccessibilityPermissions NOTIFY hasAccessibilityPermissionsChanged)
    Q_PROPERTY(bool shortcutsRegistered READ shortcutsRegistered NOTIFY shortcutsRegisteredChanged)
    Q_PROPERTY(bool isPushToTalkActive READ isPushToTalkActive NOTIFY isPushToTalkActiveChanged)
public:
    static inline const QString toggleRecordingIdentifier = QStringLiteral("app.ondral.toggle-recording");
    static inline const QString pushToTalkIdentifier = QStringLiteral("app.ondral.push-to-talk");
    static inline const QString cyclePresetsIdentifier = QStringLiteral("app.ondral.cycle-presets");

    // The texts used when a setting is empty.
    static inline const QString defaultRecordShortcut = QStringLiteral("⇧⌘R");
    static inline const QString defaultPushToTalkShortcut = QStringLiteral("⌘Space");
    static inline const QString defaultCyclePresetShortcut = QStringLiteral("⌥⌘P");

    // The one manager of the process, over HotkeyManager::shared(),
    // AppSettings::shared() and the default notification centre.
    static ShortcutManager& shared();

    // Makes itself the hotkey manager's delegate.
    ShortcutManager(HotkeyKit::HotkeyManager& hotkeyManager, AppSettings& settings,
                    const platform::Accessibility& accessibility, platform::NotificationCenter& notifications,
                    HotkeyKit::LineWriter writeLine = HotkeyKit::writeToStandardOutput, QObject* parent = nullptr);
    ~ShortcutManager() override;

    bool isRecordingShortcutActive() const { return isRecordingShortcutActive_; }
    // Also set by the compact overlay views to whether a recording runs.
    void setRecordingShortcutActive(bool active);
    bool hasAccessibilityPermissions() const { return hasAccessibilityPermissions_; }
    // What the last check found missing; nothing before the first check.
    platform::Accessibility::Missing missingAccess() const { return missingAccess_; }
    bool shortcutsRegistered() const { return shortcutsRegistered_; }
    const std::optional<ShortcutError>& lastError() const { return lastError_; }
    bool isPushToTalkActive() const { return isPushToTalkActive_; }
    HotkeyKit::HotkeyManager& hotkeyManager() const { return hotkeyManager_; }

    // Start-up: registers the shortcuts when the permission is there (and
    // throws what registerShortcuts throws); otherwise only says so.
    void setupShortcuts();
    // Checks the permission the way that may prompt the user (no prompt
    // exists on X11) and stores it; when granted the shortcuts are registered
    // in a later task, otherwise the permission's settings are opened.
    bool requestAccessibilityPermissions();
    // Replaces every registration of the hotkey library with the
    // application's hot keys from the current settings, each on its own.
    // Throws missingAccessibilityPermissions (changing nothing) without the
    // permission. A refused hot key is left out (its state and lastError say
    // why); the others are registered. A stored toggle-recording text that
    // cannot be used falls back to the default, so the recording stays
    // reachable. An empty cycle-presets text registers the default.
    void registerShortcuts();
    // Registers the shortcuts once the permission has been granted; drops errors.
    void recheckPermissions();
    // How a shortcut stood after the last registration; none before one, or
    // for push-to-talk while it is off. While the last check found global
    // shortcuts unavailable, none is registered and the problem says why.
    std::optional<ShortcutState> state(const QString& identifier) const;
    // The recording toggle as it works now: the registered combination, or
    // the one of the settings (the default when empty) before registration.
    std::optional<HotkeyKit::Hotkey> toggleHotkey() const;
    // Whether the permission is there and the last registration succeeded.
    bool testShortcuts();
    // The silent permission check: stores the reading and writes it out.
    bool checkAccessibilityPermissions();

    void stopRecordingFromShortcut();
    void startRecordingFromShortcut();
    void pushToTalkPressed();
    void pushToTalkReleased();
    void cyclePresetsFromShortcut();
    // No settings page grants the permission on X11: logged, nothing opens.
    void openAccessibilitySettings();

    // The manager's own reader: modifier symbols and words run together
    // ("⌘⇧R", "cmd shift r", "ctrl opt esc"), no "+" form.
    static std::optional<HotkeyKit::Hotkey> parseShortcut(const QString& text);

    // What registering `hotkey` for the shortcut `identifier` would meet:
    // the library's validation and conflict check, where a registration of
    // that same shortcut is no conflict.
    ShortcutCheck checkShortcut(const HotkeyKit::Hotkey& hotkey, const QString& identifier) const;
    // The user was warned of `conflicts` where they set the shortcut (the
    // settings page's alert): registering it warns them no second time.
    void conflictsShown(const std::vector<HotkeyKit::HotkeyConflict>& conflicts);

    // HotkeyManagerDelegate.
    void didRegisterHotkey(HotkeyKit::HotkeyManager&, const HotkeyKit::HotkeyIdentifier&, const HotkeyKit::Hotkey&) override {}
    void didUnregisterHotkey(HotkeyKit::HotkeyManager&, const HotkeyKit::HotkeyIdentifier&) override {}
    void didFailToStartMonitoring(HotkeyKit::HotkeyManager& manager, const HotkeyKit::EventMonitorError& error) override;
    void didDetectConflict(HotkeyKit::HotkeyManager& manager, const HotkeyKit::HotkeyConflict& conflict) override;
    void didPressHotkey(HotkeyKit::HotkeyManager&, const HotkeyKit::HotkeyIdentifier&) override {}
    void didReleaseHotkey(HotkeyKit::HotkeyManager&, const HotkeyKit::HotkeyIdentifier&) override {}

signals:
    void isRecordingShortcutActiveChanged(bool active);
    void hasAccessibilityPermissionsChanged(bool granted);
    void shortcutsRegisteredChanged(bool registered);
    void lastErrorChanged();
    void isPushToTalkActiveChanged(bool active);
    // A shortcut's state changed (see state()), or what is missing for all.
    void statesChanged();

private:
    struct Attempt;
    ShortcutState registerToggle();
    ShortcutState registerPushToTalk();
    ShortcutState registerCyclePresets();
    // Registers the hot key of `text` through `registerWith`; says in the
    // result and on the console why it was refused.
    Attempt attempt(const QString& name, const QString& text,
                    const std::function<void(const HotkeyKit::Hotkey&)>& registerWith);
    // The hot key of a shortcut text (library parser first, then ours);
    // registrationFailed(shortcutName, ...) when neither reads it.
    static HotkeyKit::Hotkey hotkeyFor(const QString& text, const QString& shortcutName);
    // Records a shortcut's new state and tells the user of a new problem.
    void setState(const QString& identifier, std::optional<ShortcutState> state);

    // Reads the permission, and what is missing, without a prompt; whether it is there.
    bool readAccessibility();
    std::optional<ShortcutState> unavailableState(const QString& identifier) const;
    void setHasAccessibilityPermissions(bool granted);
    void setShortcutsRegistered(bool registered);
    void setLastError(ShortcutError error);
    void setPushToTalkActive(bool active);
    void post(const char* name, const QVariantMap& userInfo = {});

    HotkeyKit::HotkeyManager& hotkeyManager_;
    AppSettings& settings_;
    const platform::Accessibility& accessibility_;
    platform::NotificationCenter& notifications_;
    HotkeyKit::LineWriter writeLine_;

    bool isRecordingShortcutActive_ = false;
    bool hasAccessibilityPermissions_ = false;
    platform::Accessibility::Missing missingAccess_ = platform::Accessibility::Missing::Nothing;
    bool shortcutsRegistered_ = false;
    std::optional<ShortcutError> lastError_;
    bool isPushToTalkActive_ = false;
    std::map<QString, ShortcutState> states_;
    // Conflict warnings told while their hot keys stay registered, and the
    // ones the registration under way has met.
    std::set<QString> toldConflicts_;
    std::set<QString> metConflicts_;
    bool monitoringFailureTold_ = false;
    // The registration under way found that monitoring cannot start.
    bool monitoringUnavailable_ = false;
};

}  // namespace ondral
