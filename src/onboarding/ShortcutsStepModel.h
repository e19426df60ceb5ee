#pragma once

#include "HotkeyKit/ConsoleOutput.h"
#include "HotkeyKit/Hotkey.h"

#include <QObject>
#include <QString>

#include <optional>

namespace ondral {

class AppSettings;
class ShortcutManager;

namespace platform {
class NotificationCenter;
}

// The shortcut step edits the shortcut the application registers for
// starting and stopping a recording: the setting "recordShortcut", shown
// with its current value (the manager's default while it is empty). A
// recorded combination that cannot be used is not stored, and the step says
// why; one that clashes with a common application's shortcut waits for the
// user's choice in the conflict alert, stored and grabbed only if they use
// it anyway; any other is stored in the settings' text form and the
// shortcuts are registered again, so the new combination works at once.
// Main thread only.
class ShortcutsStepModel : public QObject {
    Q_OBJECT
public:
    ShortcutsStepModel(AppSettings& settings, ShortcutManager& manager, platform::NotificationCenter& notifications,
                       HotkeyKit::LineWriter writeLine = HotkeyKit::writeToStandardOutput, QObject* parent = nullptr);

    // The shortcut that starts and stops a recording as registered (the
    // default stands in for a stored one that was refused), else as stored;
    // none for a stored text that cannot be read.
    std::optional<HotkeyKit::Hotkey> hotkey() const;
    // What a recording delivers.
    void setHotkey(const HotkeyKit::Hotkey& hotkey);
    // "Use Anyway" in the conflict alert: the combination waiting for it is taken.
    void useAnyway();
    // Why the last recorded combination was not stored; empty otherwise.
    const QString& refusal() const { return refusal_; }
    // Why the stored shortcut does not work, as the registration found; empty when it does.
    QString problem() const;

signals:
    // The shortcut, its registration or the refusal changed.
    void changed();
    // A recorded combination clashes with another shortcut, as
    // `description` says; it waits for useAnyway().
    void conflictFound(const QString& description);
    // A recorded combination is the shortcut now.
    void taken();

private:
    void take(const HotkeyKit::Hotkey& hotkey);

    AppSettings& settings_;
    ShortcutManager& manager_;
    platform::NotificationCenter& notifications_;
    HotkeyKit::LineWriter writeLine_;
    QString refusal_;
    std::optional<HotkeyKit::Hotkey> waiting_;
};

}  // namespace ondral
