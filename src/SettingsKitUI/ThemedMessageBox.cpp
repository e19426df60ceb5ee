#include "SettingsKitUI/ThemedMessageBox.h"

#include "SettingsKitUI/Environment.h"
#include "SettingsKitUI/SettingsTheme.h"

#include <QDialog>
#include <QLabel>

namespace SettingsKitUI {

void themeDialog(QDialog& dialog)
{
    const QWidget* parent = dialog.parentWidget();
    if (!parent)
        return;
    QPalette palette = parent->palette();
    // Every role as the parent draws it, not only those set on it.
    palette.setResolveMask(~QPalette::ResolveMask(0));
    const QColor accent = settingsTheme(*parent).accentColor.resolve(palette);
    if (accent.alpha() > 0)
        palette.setColor(QPalette::Highlight, accent);
    dialog.setPalette(palette);
    dialog.setFont(parent->font());
}

QMessageBox* themedMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& message)
{
    auto* box = new QMessageBox(parent);
    themeDialog(*box);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    // The window title stays the application's: a title naming the settings
    // would have the shell treat the box as the settings window.
    box->setWindowTitle(QStringLiteral("Ondral"));
    box->setIcon(icon);
    box->setTextFormat(Qt::PlainText);
    box->setText(title);
    box->setInformativeText(message);

    QFont bold = box->font();
    bold.setWeight(QFont::DemiBold);
    if (auto* titleLabel = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        titleLabel->setFont(bold);
        titleLabel->setMinimumWidth(kReadableWidth);
    }
    if (auto* messageLabel = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
        messageLabel->setTextFormat(Qt::PlainText);
        messageLabel->setWordWrap(true);
    }
    return box;
}

}  // namespace SettingsKitUI
