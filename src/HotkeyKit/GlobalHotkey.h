#pragma once

#include "HotkeyKit/ConsoleOutput.h"
#include "HotkeyKit/HotkeyConflict.h"
#include "HotkeyKit/HotkeyManager.h"
#include "HotkeyKit/HotkeyRegistry.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>

class QWidget;

namespace HotkeyKit {

// The refusal of a view-bound hot key that conflicts with a known shortcut.
class GlobalHotkeyError : public std::exception {
public:
    static GlobalHotkeyError conflictDetected(HotkeyConflict conflict) { return GlobalHotkeyError(std::move(conflict)); }

    const HotkeyConflict& conflict() const { return conflict_; }
    // The conflict's description.
    const QString& errorDescription() const { return conflict_.description; }
    const char* what() const noexcept override { return what_.constData(); }

private:
    explicit GlobalHotkeyError(HotkeyConflict conflict)
        : conflict_(std::move(conflict)), what_(conflict_.description.toUtf8())
    {
    }
    HotkeyConflict conflict_;
    QByteArray what_;
};

// Work a hot key starts off the main thread: the press hands it to the
// shared thread pool and returns; the work may run while the next press is
// handled, and must guard what it touches itself.
struct WorkerAction {
    std::function<void()> work;
};
// The main-thread action that hands `action`'s work to the shared thread pool.
Action runOnWorkerThread(WorkerAction action);

// A hot key that belongs to a widget: registered with the manager while the
// widget is shown, unregistered when it is hidden or destroyed; a new hot key
// moves the registration. A failed registration is written out
// ("[GlobalHotkeyModifier] Failed to register hotkey: ...") and otherwise
// dropped. The action runs on the main thread, like every hot-key action;
// a WorkerAction runs on a worker thread instead, registered alike.
class GlobalHotkeyModifier : public QObject {
    Q_OBJECT
public:
    GlobalHotkeyModifier(QWidget& view, std::optional<Hotkey> hotkey, QString id, Action action,
                         HotkeyManager& manager = HotkeyManager::shared(), LineWriter writeLine = writeToStandardOutput);
    GlobalHotkeyModifier(QWidget& view, std::optional<Hotkey> hotkey, QString id, WorkerAction action,
                         HotkeyManager& manager = HotkeyManager::shared(), LineWriter writeLine = writeToStandardOutput)
        : GlobalHotkeyModifier(view, std::move(hotkey), std::move(id), runOnWorkerThread(std::move(action)), manager,
                               std::move(writeLine))
    {
    }
    ~GlobalHotkeyModifier() override;

    const std::optional<Hotkey>& hotkey() const { return hotkey_; }
    void setHotkey(std::optional<Hotkey> hotkey);
    bool isRegistered() const { return isRegistered_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void registerHotkey();
    void unregisterHotkey();

    QPointer<QWidget> view_;
    std::optional<Hotkey> hotkey_;
    QString id_;
    Action action_;
    HotkeyManager& manager_;
    LineWriter writeLine_;
    bool isRegistered_ = false;
};

// Gives `view` a hot key of its own (see GlobalHotkeyModifier); the widget owns it.
GlobalHotkeyModifier& globalHotkey(QWidget& view, std::optional<Hotkey> hotkey, const QString& id, Action action,
                                   HotkeyManager& manager = HotkeyManager::shared());
// The same with a shortcut text; a text the parser cannot read gives no hot key.
GlobalHotkeyModifier& globalHotkey(QWidget& view, const QString& shortcut, const QString& id, Action action,
                                   HotkeyManager& manager = HotkeyManager::shared());
// Both with work that runs on a worker thread.
GlobalHotkeyModifier& globalHotkey(QWidget& view, std::optional<Hotkey> hotkey, const QString& id, WorkerAction action,
                                   HotkeyManager& manager = HotkeyManager::shared());
GlobalHotkeyModifier& globalHotkey(QWidget& view, const QString& shortcut, const QString& id, WorkerAction action,
                                   HotkeyManager& manager = HotkeyManager::shared());

// A hot key held as a value: setting it moves the registration (in a later
// main-thread task); with `checkConflicts`, a combination the conflict check
// reports, of whatever severity, is refused and kept as `conflict`. The
// default shortcut is kept for the owner; nothing registers it. Unregistered
// when destroyed.
class GlobalHotkey : public QObject {
    Q_OBJECT
public:
    GlobalHotkey(QString id, std::optional<Hotkey> defaultShortcut, bool checkConflicts, Action action,
                 HotkeyManager& manager = HotkeyManager::shared(), LineWriter writeLine = writeToStandardOutput,
                 QObject* parent = nullptr);
    // With work that runs on a worker thread; registered alike.
    GlobalHotkey(QString id, std::optional<Hotkey> defaultShortcut, bool checkConflicts, WorkerAction action,
                 HotkeyManager& manager = HotkeyManager::shared(), LineWriter writeLine = writeToStandardOutput,
                 QObject* parent = nullptr)
        : GlobalHotkey(std::move(id), std::move(defaultShortcut), checkConflicts, runOnWorkerThread(std::move(action)),
                       manager, std::move(writeLine), parent)
    {
    }
    ~GlobalHotkey() override;

    const std::optional<Hotkey>& wrappedValue() const { return hotkey_; }
    // Returns at once; the registration follows in a later task.
    void setWrappedValue(std::optional<Hotkey> hotkey);
    bool isRegistered() const { return isRegistered_; }
    const std::optional<HotkeyConflict>& conflict() const { return conflict_; }
    const std::optional<Hotkey>& defaultShortcut() const { return defaultShortcut_; }

    // Unregisters, takes the new value and registers it; errors are written out.
    void update(std::optional<Hotkey> hotkey);
    // Throws GlobalHotkeyError on a conflict, or the manager's HotkeyError.
    void registerHotkey();
    void unregister();

signals:
    void changed();

private:
    QString id_;
    std::optional<Hotkey> defaultShortcut_;
    bool checkConflicts_;
    Action action_;
    HotkeyManager& manager_;
    LineWriter writeLine_;
    std::optional<Hotkey> hotkey_;
    bool isRegistered_ = false;
    std::optional<HotkeyConflict> conflict_;
};

}  // namespace HotkeyKit
