#pragma once

#include <QMessageBox>
#include <QString>

class QDialog;
class QWidget;

namespace SettingsKitUI {

// Gives `dialog` the look its parent draws with: every colour of its
// palette, the settings theme's accent for focus and the default button, its
// font. A dialog is a window of its own and would take the desktop's colours
// instead; every dialog of a themed window passes through here.
void themeDialog(QDialog& dialog);

// A message box through themeDialog, wide enough to read (the text column at
// least kReadableWidth). `title` shows in bold above `message`; both are
// plain text, never markup. It is window-modal and deletes itself once
// closed. The caller adds the buttons and opens it.
QMessageBox* themedMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& message);

inline constexpr int kReadableWidth = 360;

}  // namespace SettingsKitUI
