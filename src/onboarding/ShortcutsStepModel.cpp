/*
 * Ties the shortcut step to the settings and to the shortcut manager. A change to "recordShortcut"
 * or to the manager's registration states is re-emitted as changed, and hotkey and problem read
 * both afresh on each call. setHotkey checks a recorded combination and does one of three things:
 * it keeps the refusal text, holds a clashing combination in waiting_ until useAnyway, or hands
 * the combination to take. take stores the text form and registers the shortcuts again.
 */
#include "onboarding/ShortcutsStepModel.h"

#include "core/AppSettings.h"
#include "shortcuts/ShortcutConflictAlert.h"
#include "shortcuts/ShortcutEditing.h"
#include "shortcuts/ShortcutManager.h"

namespace ondral {

ShortcutsStepModel::ShortcutsStepModel(AppSettings& settings, ShortcutManager& manager,
                                       platform::NotificationCenter& notifications, HotkeyKit::LineWriter writeLine,
                                       QObject* parent)
    : QObject(parent), settings_(settings), manager_(manager), notifications_(notifications), writeLine_(std::move(writeLine))
{
    // Only the record shortcut matters here. Other settings keys are ignored.
    connect(&settings_, &AppSettings::settingChanged, this, [this](const QString& key) {
        if (key == QLatin1String("recordShortcut"))
            emit changed();
    });
    connect(&manager_, &ShortcutManager::statesChanged, this, &ShortcutsStepModel::changed);
}

std::optional<HotkeyKit::Hotkey> ShortcutsStepModel::hotkey() const
{
    return shownHotkey(manager_.state(ShortcutManager::toggleRecordingIdentifier), settings_.recordShortcut(),
                       ShortcutManager::defaultRecordShortcut);
}

QString ShortcutsStepModel::problem() const
{
    return shownProblem(manager_.state(ShortcutManager::toggleRecordingIdentifier), settings_.recordShortcut());
}

void ShortcutsStepModel::setHotkey(const HotkeyKit::Hotkey& hotkey)
{
    const ShortcutCheck check = manager_.checkShortcut(hotkey, ShortcutManager::toggleRecordingIdentifier);
    const QString refusal = check.refusal ? refusalText(hotkey, *check.refusal) : QString();
    // Each new recording drops a combination still waiting from an earlier conflict, so a late
    // useAnyway then takes nothing.
    waiting_.reset();
    // changed is emitted only when the refusal text differs. The same refusal twice emits it once.
    if (std::exchange(refusal_, refusal) != refusal)
        emit changed();
    if (check.refusal)
        return;
    if (!check.conflicts.empty()) {
        waiting_ = hotkey;
        // The alert warns of them: registering the shortcut tells them no second time.
        manager_.conflictsShown(check.conflicts);
        emit conflictFound(conflictSentence(hotkey, check.conflicts.front()));
        return;
    }
    take(hotkey);
}

void ShortcutsStepModel::useAnyway()
{
    // The waiting combination is cleared as it is taken, so a second useAnyway does nothing.
    if (const std::optional<HotkeyKit::Hotkey> hotkey = std::exchange(waiting_, std::nullopt))
        take(*hotkey);
}

// The setting is written and registration refreshed only when the text differs. taken is still
// emitted for an unchanged combination, so the flow can move on.
void ShortcutsStepModel::take(const HotkeyKit::Hotkey& hotkey)
{
    const QString text = hotkey.displayString();
    if (settings_.recordShortcut() != text) {
        settings_.setRecordShortcut(text);  // tells the step through settingChanged
        refreshShortcutsLater(manager_, notifications_, writeLine_);
    }
    emit taken();
}

}  // namespace ondral
