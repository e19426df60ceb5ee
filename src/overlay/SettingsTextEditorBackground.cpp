/*
 * Wraps a multi-line editor in a padded widget that paints the rounded field fill itself. The
 * constructor reparents the editor and strips its frame, fills and base colour, so paintEvent's
 * frame shows behind the text.
 */
#include "overlay/SettingsTextEditorBackground.h"

#include "overlay/DesignSystem.h"
#include "overlay/Painting.h"

#include "SettingsKitUI/ThemedStyles.h"

#include <QAbstractScrollArea>
#include <QBoxLayout>
#include <QPainter>

namespace ondral {

SettingsTextEditorBackground::SettingsTextEditorBackground(QAbstractScrollArea* editor, QWidget* parent)
    : QWidget(parent), editor_(editor)
{
    setObjectName(QStringLiteral("textEditorBackground"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPaddingH, kPaddingV, kPaddingH, kPaddingV);
    // addWidget reparents the editor to this widget, so it is deleted with it.
    layout->addWidget(editor_);

    editor_->setFrameShape(QFrame::NoFrame);
    editor_->setFont(DesignSystem::Fonts::systemFont(kFontPixelSize));
    editor_->viewport()->setAutoFillBackground(false);
    editor_->setAutoFillBackground(false);
    QPalette palette = editor_->palette();
    // A transparent base, with both autofills off, leaves the painted frame visible through the
    // text area.
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, DesignSystem::Colors::white());
    editor_->setPalette(palette);
    // A thin translucent scroll bar that shows only while there is more text than room.
    editor_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SettingsKitUI::applyThemedScrollBarStyle(*editor_);
    // Focus given to this wrapper, by tab order or setFocus, goes straight to the editor.
    setFocusProxy(editor_);
}

void SettingsTextEditorBackground::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    overlay::paintFieldFrame(painter, rect());
}

}  // namespace ondral
