/*
 * Ties hot-key registrations to the life of Qt objects. GlobalHotkeyModifier filters its widget's
 * Show and Hide events and registers or unregisters through the manager. The globalHotkey helpers
 * create a modifier parented to the widget, so the widget deletes it. GlobalHotkey holds a value
 * whose changes are applied in a queued task, optionally after a conflict check, and it emits
 * changed as registration state moves. runOnWorkerThread wraps a WorkerAction as an Action that
 * hands the work to the global thread pool.
 */
#include "HotkeyKit/GlobalHotkey.h"

#include "HotkeyKit/HotkeyError.h"
#include "HotkeyKit/HotkeyManager.h"
#include "HotkeyKit/HotkeyParser.h"

#include <QEvent>
#include <QThreadPool>
#include <QWidget>

namespace HotkeyKit {

Action runOnWorkerThread(WorkerAction action)
{
    // The work is moved into the closure. An empty work makes the returned action do nothing
    // instead of starting an empty job.
    return [work = std::move(action.work)] {
        if (work)
            QThreadPool::globalInstance()->start(work);
    };
}

// ---- GlobalHotkeyModifier ----

GlobalHotkeyModifier::GlobalHotkeyModifier(QWidget& view, std::optional<Hotkey> hotkey, QString id, Action action,
                                           HotkeyManager& manager, LineWriter writeLine)
    : QObject(&view),
      view_(&view),
      hotkey_(std::move(hotkey)),
      id_(std::move(id)),
      action_(std::move(action)),
      manager_(manager),
      writeLine_(std::move(writeLine))
{
    // A widget that is already visible gets no further Show event, so it is registered here; the
    // filter handles later Show and Hide events.
    view.installEventFilter(this);
    if (view.isVisible())
        registerHotkey();
}

GlobalHotkeyModifier::~GlobalHotkeyModifier()
{
    // unregisterHotkey checks isRegistered_, so a modifier that never registered leaves the
    // manager untouched.
    unregisterHotkey();
}

void GlobalHotkeyModifier::setHotkey(std::optional<Hotkey> hotkey)
{
    // Optional equality uses Hotkey's ==, which ignores behaviour, so a new behaviour on the same
    // combination returns early and is not stored.
    if (hotkey == hotkey_)
        return;
    hotkey_ = std::move(hotkey);
    // Dropping the old registration first frees id_ before the same id is registered with the new
    // key. A hidden widget only keeps the value until its next Show.
    unregisterHotkey();
    if (view_ && view_->isVisible())
        registerHotkey();
}

bool GlobalHotkeyModifier::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view_) {
        if (event->type() == QEvent::Show)
            registerHotkey();
        else if (event->type() == QEvent::Hide)
            unregisterHotkey();
    }
    // Events are always passed on; the filter never consumes them.
    return QObject::eventFilter(watched, event);
}

void GlobalHotkeyModifier::registerHotkey()
{
    // Prevents a second registration, for example on a Show after the constructor already
    // registered.
    if (!hotkey_ || isRegistered_)
        return;
    try {
        manager_.registerHotkey(id_, *hotkey_, action_);
        isRegistered_ = true;
    } catch (const HotkeyError& error) {
        writeLine_(QStringLiteral("[GlobalHotkeyModifier] Failed to register hotkey: ") + error.errorDescription());
    }
}

void GlobalHotkeyModifier::unregisterHotkey()
{
    if (!isRegistered_)
        return;
    manager_.unregister(HotkeyIdentifier(id_));
    isRegistered_ = false;
}

GlobalHotkeyModifier& globalHotkey(QWidget& view, std::optional<Hotkey> hotkey, const QString& id, Action action,
                                   HotkeyManager& manager)
{
    // The QObject constructor parents the new object to view, so deleting the widget deletes it;
    // the returned reference is valid only until then.
    return *new GlobalHotkeyModifier(view, std::move(hotkey), id, std::move(action), manager);
}

GlobalHotkeyModifier& globalHotkey(QWidget& view, const QString& shortcut, const QString& id, Action action,
                                   HotkeyManager& manager)
{
    // A shortcut the parser cannot read gives an empty value, and the modifier then never
    // registers until setHotkey supplies a key.
    return globalHotkey(view, HotkeyParser::parse(shortcut), id, std::move(action), manager);
}

GlobalHotkeyModifier& globalHotkey(QWidget& view, std::optional<Hotkey> hotkey, const QString& id, WorkerAction action,
                                   HotkeyManager& manager)
{
    return globalHotkey(view, std::move(hotkey), id, runOnWorkerThread(std::move(action)), manager);
}

GlobalHotkeyModifier& globalHotkey(QWidget& view, const QString& shortcut, const QString& id, WorkerAction action,
                                   HotkeyManager& manager)
{
    return globalHotkey(view, shortcut, id, runOnWorkerThread(std::move(action)), manager);
}

// ---- GlobalHotkey ----

GlobalHotkey::GlobalHotkey(QString id, std::optional<Hotkey> defaultShortcut, bool checkConflicts, Action action,
                           HotkeyManager& manager, LineWriter writeLine, QObject* parent)
    : QObject(parent),
      id_(std::move(id)),
      defaultShortcut_(std::move(defaultShortcut)),
      checkConflicts_(checkConflicts),
      action_(std::move(action)),
      manager_(manager),
      writeLine_(std::move(writeLine))
{
}

GlobalHotkey::~GlobalHotkey()
{
    // The action may reach what owns this value: it goes with it.
    if (isRegistered_)
        manager_.unregister(HotkeyIdentifier(id_));
}

void GlobalHotkey::setWrappedValue(std::optional<Hotkey> hotkey)
{
    // Runs in a later pass of the object's event loop; because this is the context object, Qt
    // drops the call if the object is deleted first.
    QMetaObject::invokeMethod(this, [this, hotkey] { update(hotkey); }, Qt::QueuedConnection);
}

void GlobalHotkey::update(std::optional<Hotkey> hotkey)
{
    // The old registration under id_ is dropped before hotkey_ is replaced and the same id is
    // reused.
    if (isRegistered_) {
        manager_.unregister(HotkeyIdentifier(id_));
        isRegistered_ = false;
    }
    hotkey_ = std::move(hotkey);
    // An empty value only clears: there is no registration and no error.
    if (hotkey_) {
        try {
            registerHotkey();
        } catch (const GlobalHotkeyError& error) {
            writeLine_(QStringLiteral("[GlobalHotkey] Failed to register hotkey '%1': %2").arg(id_, error.errorDescription()));
        } catch (const HotkeyError& error) {
            writeLine_(QStringLiteral("[GlobalHotkey] Failed to register hotkey '%1': %2").arg(id_, error.errorDescription()));
        }
    }
    // Emitted even after a failure, and after registerHotkey may already have emitted, so
    // listeners can get changed more than once per update.
    emit changed();
}

void GlobalHotkey::registerHotkey()
{
    if (!hotkey_)
        return;
    // Any reported conflict refuses the key, even an Informational one; front() is the most severe
    // because the results are sorted blocking first.
    if (checkConflicts_) {
        const std::vector<HotkeyConflict> conflicts = manager_.checkConflicts(*hotkey_);
        if (!conflicts.empty()) {
            // The conflict is stored and changed emitted before the throw, so observers see why
            // the key was refused.
            conflict_ = conflicts.front();
            emit changed();
            throw GlobalHotkeyError::conflictDetected(conflicts.front());
        }
    }
    manager_.registerHotkey(id_, *hotkey_, action_);
    isRegistered_ = true;
    // A successful registration clears any earlier conflict.
    conflict_.reset();
    emit changed();
}

void GlobalHotkey::unregister()
{
    // Unlike the destructor, this asks the manager to unregister even when isRegistered_ is
    // already false.
    manager_.unregister(HotkeyIdentifier(id_));
    isRegistered_ = false;
    emit changed();
}

}  // namespace HotkeyKit
