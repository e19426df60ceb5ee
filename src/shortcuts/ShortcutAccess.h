#pragma once

#include "platform/Accessibility.h"

#include <QString>
#include <QStringList>

namespace ondral {

// Why global shortcuts (and pasting with a key press) are unavailable here,
// and what helps, in words for people. Nothing known to be missing reads as
// the general need: an X11 session whose display offers XTEST.
struct ShortcutAccessTexts {
    // Completes "Shift+Super+R does not work: ...".
    QString reason;
    // The tray menu's row that looks again.
    QString menuTitle;
    // Over the steps that help.
    QString heading;
    QStringList steps;
    // The steps in a sentence or two.
    QString remedy;
};

const ShortcutAccessTexts& shortcutAccessTexts(platform::Accessibility::Missing missing);

// How to dictate meanwhile.
inline const QString kDictateFromTheTray = QStringLiteral(
    "Until then, start a dictation from the tray menu; its text stays on the clipboard for you to paste.");

}  // namespace ondral
