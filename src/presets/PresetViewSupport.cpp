/*
 * Builds the presets views' shared widgets: a non-blocking confirmation box, sheet set-up, a close
 * button and a divider, plus two self-updating helpers. ContentHeightFitter watches a scroll
 * area's content for layout requests and clamps the area's height. PaletteLabel recomputes its
 * text colour from its parent's palette when it is reparented or when colours change.
 */
#include "presets/PresetViewSupport.h"

#include "presets/CustomPresetDraft.h"
#include "presets/PlainSymbolButton.h"

#include "overlay/WindowLook.h"

#include "SettingsKitUI/ThemedMessageBox.h"
#include "SettingsKitUI/WindowFit.h"

#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace ondral {

QMessageBox* askBeforeDestroying(QWidget* parent, const QString& title, const QString& message, const QString& action,
                                 std::function<void()> onConfirm)
{
    auto* box = SettingsKitUI::themedMessageBox(parent, QMessageBox::Warning, title, message);
    QPushButton* cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    // The click handler below tells this button apart by pointer, so Cancel and Escape run
    // nothing.
    QPushButton* confirm = box->addButton(action, QMessageBox::DestructiveRole);
    confirm->setObjectName(QStringLiteral("confirmButton"));
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    // The box is the connection's context, so the handler and its captured callback go with the
    // box.
    QObject::connect(box, &QMessageBox::buttonClicked, box,
                     [confirm, onConfirm = std::move(onConfirm)](QAbstractButton* clicked) {
                         if (clicked == confirm)
                             onConfirm();
                     });
    // open() returns at once, so callers cannot expect onConfirm to have run when this returns.
    box->open();
    return box;
}

QMessageBox* askToDeletePreset(QWidget* parent, const QString& name, std::function<void()> onDelete)
{
    QMessageBox* box = askBeforeDestroying(parent, QStringLiteral("Delete Preset"), presetDeletionMessage(name),
                                           QStringLiteral("Delete"), std::move(onDelete));
    box->setObjectName(QStringLiteral("deletePresetConfirmation"));
    box->setWindowTitle(QStringLiteral("Delete Preset"));
    return box;
}

QVBoxLayout* setUpSheet(QDialog& sheet, const QString& title, const QSize& size)
{
    useWindowLook(sheet);
    sheet.setWindowTitle(title);
    sheet.setFixedSize(size);
    SettingsKitUI::fitToScreen(sheet, size);
    auto* layout = new QVBoxLayout(&sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

PlainSymbolButton* makeCloseButton(int size, QWidget* parent)
{
    // The symbol gets a frame four pixels larger than itself, e.g. a 16 symbol in a 20 by 20
    // frame.
    auto* close = new PlainSymbolButton(QStringLiteral("xmark.circle.fill"), size, QSize(size + 4, size + 4),
                                        QStringLiteral("Close"), parent);
    close->setObjectName(QStringLiteral("closeButton"));
    return close;
}

QWidget* makeDivider(const QColor& color, QWidget* parent)
{
    auto* divider = new QWidget(parent);
    divider->setObjectName(QStringLiteral("divider"));
    divider->setFixedHeight(1);
    // Without auto-fill, the Window colour set below would not be painted.
    divider->setAutoFillBackground(true);
    QPalette palette = divider->palette();
    palette.setColor(QPalette::Window, color);
    divider->setPalette(palette);
    return divider;
}

// The fitter is a child of the scroll area, so it is destroyed with it; a maximum below the
// minimum is raised to it, which keeps std::clamp's bounds in order.
ContentHeightFitter::ContentHeightFitter(QScrollArea& scrollArea, int minimum, int maximum)
    : QObject(&scrollArea), scrollArea_(scrollArea), minimum_(minimum), maximum_(std::max(minimum, maximum))
{
    scrollArea.widget()->installEventFilter(this);
    fit();
}

void ContentHeightFitter::fit()
{
    // With bounds of 200 and 320, content hinting 150 gets 200 and content hinting 500 gets 320.
    scrollArea_.setFixedHeight(std::clamp(scrollArea_.widget()->sizeHint().height(), minimum_, maximum_));
}

bool ContentHeightFitter::eventFilter(QObject* watched, QEvent* event)
{
    // A LayoutRequest reaches the content widget when its layout must be redone, which is when its
    // size hint may change.
    if (event->type() == QEvent::LayoutRequest)
        fit();
    return QObject::eventFilter(watched, event);
}

PaletteLabel::PaletteLabel(const QString& text, const QFont& font, const SettingsKitUI::ThemeColor& color,
                           QWidget* parent)
    : QLabel(text, parent), color_(color)
{
    setTextFormat(Qt::PlainText);
    setFont(font);
    restyle();
}

void PaletteLabel::setColor(const SettingsKitUI::ThemeColor& color)
{
    color_ = color;
    restyle();
}

bool PaletteLabel::event(QEvent* event)
{
    // The base class runs first, so a parent change is in place before restyle reads parentWidget.
    const bool handled = QLabel::event(event);
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::PaletteChange)
        restyle();
    return handled;
}

void PaletteLabel::restyle()
{
    // The colour comes from the surroundings: this label's own text colour is the one it sets.
    const QPalette around = parentWidget() ? parentWidget()->palette() : QGuiApplication::palette();
    const QColor color = color_.resolve(around);
    // setPalette sends this label a PaletteChange, which calls restyle again; this comparison ends
    // that second pass instead of looping.
    if (palette().color(QPalette::WindowText) != color) {
        QPalette own = palette();
        own.setColor(QPalette::WindowText, color);
        setPalette(own);
    }
}

}  // namespace ondral
