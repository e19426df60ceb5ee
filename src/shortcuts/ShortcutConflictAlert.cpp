#include "shortcuts/ShortcutConflictAlert.h"

#include "SettingsKitUI/ThemedMessageBox.h"

#include <QMessageBox>
#include <QPushButton>

namespace ondral {

QString conflictSentence(const HotkeyKit::Hotkey& hotkey, const HotkeyKit::HotkeyConflict& conflict)
{
    const QString keys = hotkey.keyLabels();
    if (conflict.type.kind() == HotkeyKit::HotkeyConflict::ConflictType::Kind::CommonApplication)
        return QStringLiteral("%1 is commonly used for %2 in %3.").arg(keys, conflict.description, conflict.type.name());
    return QStringLiteral("%1 conflicts with %2.").arg(keys, conflict.description);
}

QMessageBox* openShortcutConflictAlert(QWidget* parent, const QString& description, std::function<void()> useAnyway)
{
    const QString title = QStringLiteral("Keyboard Shortcut Conflict");
    QMessageBox* alert = SettingsKitUI::themedMessageBox(parent, QMessageBox::Warning, title, description);
    alert->setObjectName(QStringLiteral("conflictAlert"));
    alert->setWindowTitle(title);
    QPushButton* useIt = alert->addButton(QStringLiteral("Use Anyway"), QMessageBox::AcceptRole);
    QPushButton* cancel = alert->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    // Enter keeps the applications' shortcut: taking it over is a deliberate click.
    alert->setDefaultButton(cancel);
    alert->setEscapeButton(cancel);
    QObject::connect(alert, &QMessageBox::finished, alert, [alert, useIt, useAnyway = std::move(useAnyway)] {
        // The keyboard goes back to the window it asked over: without a
        // window manager nothing else would give it back.
        if (QWidget* owner = alert->parentWidget())
            owner->window()->activateWindow();
        if (alert->clickedButton() == useIt && useAnyway)
            useAnyway();
    });
    alert->open();
    return alert;
}

}  // namespace ondral
