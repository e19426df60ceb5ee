#pragma once

#include "HotkeyKit/ConsoleOutput.h"
#include "HotkeyKit/Hotkey.h"

#include <QString>

#include <optional>

namespace ondral {

class ShortcutManager;
struct ShortcutState;

namespace platform {
class NotificationCenter;
}

// What the views that edit a shortcut setting share.

// The hot key a shortcut setting stands for: the stored text, or
// `defaultText` when nothing is stored, read by the hotkey library's parser;
// none for a text it cannot read.
std::optional<HotkeyKit::Hotkey> hotkeyForSetting(const QString& stored, const QString& defaultText);

// The hot key a shortcut's view shows: the one registered for it when the
// registration was made from the stored text as it is now (a fallback stands
// in for a refused toggle), otherwise the stored text's or the default's.
std::optional<HotkeyKit::Hotkey> shownHotkey(const std::optional<ShortcutState>& state, const QString& stored,
                                             const QString& defaultText);
// Why the shortcut does not work as set, when the registration made from the
// stored text as it is now says so; empty otherwise.
QString shownProblem(const std::optional<ShortcutState>& state, const QString& stored);

// The sentence that says why a recorded combination was not stored.
QString refusalText(const HotkeyKit::Hotkey& hotkey, const QString& reason);

// Registers the shortcuts again from the settings, in a later task on the
// manager, so that it still runs when the editing view closes right after
// the change and never while a recorder still holds the hot keys. Says how
// it went on `writeLine`; a failure also posts "showErrorToast", unless
// global shortcuts are unavailable here (the views say so).
void refreshShortcutsLater(ShortcutManager& manager, platform::NotificationCenter& notifications,
                           HotkeyKit::LineWriter writeLine);

}  // namespace ondral
