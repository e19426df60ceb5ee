#pragma once

#include "HotkeyKit/ConsoleOutput.h"

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace SettingsKitUI {
class Reveal;
class SettingsToggle;
}  // namespace SettingsKitUI

namespace ondral {

class AppSettings;
class SettingsShortcutRow;
class ShortcutManager;

namespace platform {
class NotificationCenter;
}

// The Shortcuts page of the settings window: the toggle-recording and
// cycle-presets shortcuts, the push-to-talk switch and, while it is on, the
// push-to-talk shortcut. Every change of one of these settings registers the
// shortcuts again (a line on standard output says how it went; a failure also
// posts "showErrorToast"). A recorded combination that conflicts with a known
// shortcut brings up the "Keyboard Shortcut Conflict" alert before anything
// is stored: "Use Anyway" stores it (and so registers it), "Cancel" (the
// default button) keeps the shortcut as it was.
class ShortcutsSettingsSection : public QWidget {
    Q_OBJECT
public:
    ShortcutsSettingsSection(AppSettings& settings, ShortcutManager& manager, platform::NotificationCenter& notifications,
                             HotkeyKit::LineWriter writeLine = HotkeyKit::writeToStandardOutput, QWidget* parent = nullptr);
    // The page of the application: the shared manager, the default centre.
    explicit ShortcutsSettingsSection(AppSettings& settings, QWidget* parent = nullptr);

    // The conflict alert's state.
    bool showingConflictAlert() const { return alert_ != nullptr; }
    const QString& conflictedShortcut() const { return conflictedShortcut_; }
    const QString& conflictDescription() const { return conflictDescription_; }
    QMessageBox* conflictAlert() const { return alert_; }

    SettingsShortcutRow* recordRow() const { return recordRow_; }
    SettingsShortcutRow* cyclePresetRow() const { return cyclePresetRow_; }
    SettingsShortcutRow* pushToTalkRow() const { return pushToTalkRow_; }
    SettingsKitUI::SettingsToggle* pushToTalkToggle() const { return pushToTalkToggle_; }
    // Whether the push-to-talk row is part of the page (it may still be fading).
    bool showsPushToTalkRow() const;

    // What the rows call on a conflict: `key` is "record", "pushToTalk" or
    // "cyclePreset"; `useAnyway` stores the combination.
    void handleConflict(const QString& key, const QString& description, std::function<void()> useAnyway);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void settingChanged(const QString& key);
    void scheduleRefresh();
    void showPushToTalkRow(bool shown, bool animated);
    void alignRecorders();

    AppSettings& settings_;
    ShortcutManager& manager_;
    platform::NotificationCenter& notifications_;
    HotkeyKit::LineWriter writeLine_;

    SettingsShortcutRow* recordRow_;
    SettingsShortcutRow* cyclePresetRow_;
    SettingsKitUI::SettingsToggle* pushToTalkToggle_;
    QWidget* pushToTalkHolder_;
    SettingsShortcutRow* pushToTalkRow_;
    SettingsKitUI::Reveal* pushToTalkReveal_;

    QString conflictedShortcut_;
    QString conflictDescription_;
    QPointer<QMessageBox> alert_;
};

}  // namespace ondral
