#pragma once

#include "HotkeyKit/ConsoleOutput.h"
#include "HotkeyKit/Hotkey.h"

#include <QString>

#include <optional>

namespace ondral {

class ShortcutManager;

namespace platform {
class NotificationCenter;
}

// What the views that edit a shortcut setting share.

// The hot key a shortcut setting stands for: the stored text, or
// `defaultText` when nothing is stored, read by the hotkey library's parser;
// none for a text it cannot read.
std::optional<HotkeyKit::Hotkey> hotkeyForSetting(const QString& stored, const QString& defaultText);

// The sentence that says why a recorded combination was not stored.
QString refusalText(const HotkeyKit::Hotkey& hotkey, const QString& reason);

// Registers the shortcuts again from the settings, in a later task on the
// manager, so that it still runs when the editing view closes right after
// the change and never while a recorder still holds the hot keys. Says how
// it went on `writeLine`; a failure also posts "showErrorToast".
void refreshShortcutsLater(ShortcutManager& manager, platform::NotificationCenter& notifications,
                           HotkeyKit::LineWriter writeLine);

}  // namespace ondral
