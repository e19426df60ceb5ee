#pragma once

#include "HotkeyKit/HotkeyConflict.h"

#include <QString>

#include <functional>

class QMessageBox;
class QWidget;

namespace ondral {

// The alert's sentence about a conflict: "Ctrl+S is commonly used for saving
// in most applications."
QString conflictSentence(const HotkeyKit::Hotkey& hotkey, const HotkeyKit::HotkeyConflict& conflict);

// The "Keyboard Shortcut Conflict" alert, asked before a recorded combination
// that clashes with another shortcut is stored, and so before it is grabbed:
// `description` says what it clashes with; "Use Anyway" runs `useAnyway`,
// "Cancel" (the default button, and Escape) takes nothing. Window-modal over
// `parent`'s window, in its look; it deletes itself once closed.
QMessageBox* openShortcutConflictAlert(QWidget* parent, const QString& description, std::function<void()> useAnyway);

}  // namespace ondral
