#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

namespace SettingsKitUI {

// A message box that belongs to `parent`'s window: in the colours and font
// `parent` draws with, the settings theme's accent for its focus and default
// button, and wide enough to read (the text column at least kReadableWidth).
// `title` shows in bold above `message`; both are plain text, never markup.
// It is window-modal and deletes itself once closed. The caller adds the
// buttons and opens it.
QMessageBox* themedMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& message);

inline constexpr int kReadableWidth = 360;

}  // namespace SettingsKitUI
