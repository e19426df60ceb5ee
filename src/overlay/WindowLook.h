#pragma once

#include <QColor>
#include <QPalette>

class QWidget;

namespace ondral {

// The one look of the application's windows and dialogs (the tray menu keeps
// the desktop's): the settings theme's white text and blue accent on a
// near-black backdrop, sRGB (0.06, 0.07, 0.09).
QColor windowBackdrop();
// That look as a palette, for the standard widgets (buttons, fields, lists,
// message boxes) and what draws with the palette.
QPalette windowPalette();
// Gives `scope` and all it holds that look: the palette and the settings
// theme. The dialogs it opens take it from there (SettingsKitUI::themeDialog).
void useWindowLook(QWidget& scope);

}  // namespace ondral
