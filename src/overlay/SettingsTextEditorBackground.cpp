#include "overlay/SettingsTextEditorBackground.h"

#include "overlay/DesignSystem.h"
#include "overlay/Painting.h"

#include <QAbstractScrollArea>
#include <QBoxLayout>
#include <QPainter>
#include <QScrollBar>

namespace ondral {

SettingsTextEditorBackground::SettingsTextEditorBackground(QAbstractScrollArea* editor, QWidget* parent)
    : QWidget(parent), editor_(editor)
{
    setObjectName(QStringLiteral("textEditorBackground"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPaddingH, kPaddingV, kPaddingH, kPaddingV);
    layout->addWidget(editor_);

    editor_->setFrameShape(QFrame::NoFrame);
    editor_->setFont(DesignSystem::Fonts::systemFont(kFontPixelSize));
    editor_->viewport()->setAutoFillBackground(false);
    editor_->setAutoFillBackground(false);
    QPalette palette = editor_->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, DesignSystem::Colors::white());
    editor_->setPalette(palette);
    // A thin translucent scroll bar that shows only while there is more text than room.
    editor_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor_->verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 6px; margin: 0; }"
        "QScrollBar::handle:vertical { background: rgba(255, 255, 255, 0.3); border-radius: 3px; min-height: 20px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
    setFocusProxy(editor_);
}

void SettingsTextEditorBackground::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    overlay::paintFieldFrame(painter, rect());
}

}  // namespace ondral
