/*
 * Builds the icon chooser: a dialog whose grid holds one SymbolCell per symbol, row by row, with
 * the cell matching the binding's current value drawn as chosen. Clicking a cell writes its symbol
 * into the binding and accepts the dialog; the close button rejects it without writing. The dialog
 * filters every cell's key presses, so the arrow keys move focus by list index, with one row being
 * kColumns cells.
 */
#include "presets/SymbolPicker.h"

#include "SettingsKitUI/SettingsRows.h"
#include "SettingsKitUI/SettingsTheme.h"
#include "SettingsKitUI/ThemedStyles.h"
#include "overlay/DesignSystem.h"
#include "overlay/Painting.h"
#include "platform/SymbolIcons.h"
#include "presets/PresetViewSupport.h"
#include "presets/PlainSymbolButton.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ondral {

namespace {

// Used both to place cells in the grid and as the Up/Down step in eventFilter; the two must agree
// for the arrow keys to move by one visual row.
constexpr int kColumns = 6;
constexpr qreal kCellRadius = 8;
constexpr qreal kSymbolSize = 24;

}  // namespace

SymbolCell::SymbolCell(const QString& symbol, QWidget* parent) : QAbstractButton(parent), symbol_(symbol)
{
    setObjectName(QStringLiteral("symbolCell"));
    setAccessibleName(symbol);
    setToolTip(symbol);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Fixing the size at the 60 by 60 hint keeps the stretched grid columns from widening the
    // cells, so they are centred instead.
    setFixedSize(sizeHint());
}

void SymbolCell::setChosen(bool chosen)
{
    if (chosen_ != chosen) {
        chosen_ = chosen;
        update();
    }
}

void SymbolCell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(chosen_ ? DesignSystem::Colors::accent() : DesignSystem::Colors::white05());
    painter.drawPath(overlay::roundedRect(bounds, kCellRadius));
    const QColor color = chosen_ ? DesignSystem::Colors::white() : SettingsKitUI::secondaryColor().resolve(palette());
    // Centres a 24-pixel square: in a 60 by 60 cell the centre (30,30) minus (12,12) puts it at
    // (18,18).
    const QRectF symbol(bounds.center() - QPointF(kSymbolSize / 2, kSymbolSize / 2), QSizeF(kSymbolSize, kSymbolSize));
    // A pressed cell dims its symbol; opacity is reset afterwards so the focus ring draws at full
    // strength.
    painter.setOpacity(isDown() ? 0.7 : 1.0);
    platform::SymbolIcons::paint(painter, symbol, symbol_, color);
    painter.setOpacity(1);
    // The ring is white on the accent-filled chosen cell and accent-coloured elsewhere, so it
    // shows against either fill.
    if (hasFocus())
        overlay::strokeInside(painter, bounds, kCellRadius,
                              chosen_ ? DesignSystem::Colors::white70() : DesignSystem::Colors::accent(), 2);
}

SymbolPicker::SymbolPicker(SettingsKitUI::Binding<QString> selectedIcon, const QStringList& symbols, QWidget* parent)
    : QDialog(parent), selectedIcon_(std::move(selectedIcon))
{
    setObjectName(QStringLiteral("symbolPicker"));
    QVBoxLayout* layout = setUpSheet(*this, QStringLiteral("Choose an Icon"), QSize(500, 500));

    auto* header = new QHBoxLayout;
    header->setContentsMargins(20, 20, 20, 20);
    auto* title = new QLabel(QStringLiteral("Choose an Icon"), this);
    title->setFont(DesignSystem::Fonts::systemFont(16, QFont::DemiBold));
    header->addWidget(title);
    header->addStretch(1);
    PlainSymbolButton* close = makeCloseButton(20, this);
    header->addWidget(close);
    close_ = close;
    layout->addLayout(header);

    layout->addWidget(makeDivider(DesignSystem::Colors::white08(), this));

    auto* gridWidget = new QWidget;
    auto* grid = new QGridLayout(gridWidget);
    grid->setContentsMargins(20, 20, 20, 20);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(12);
    // Read once, so a later change to the binding does not re-mark the cells.
    const QString chosen = selectedIcon_.value();
    for (qsizetype i = 0; i < symbols.size(); ++i) {
        auto* cell = new SymbolCell(symbols[i], gridWidget);
        cell->setChosen(symbols[i] == chosen);
        cell->installEventFilter(this);
        // Row-major placement: with six columns, index 7 lands at row 1, column 1.
        grid->addWidget(cell, int(i / kColumns), int(i % kColumns), Qt::AlignCenter);
        connect(cell, &QAbstractButton::clicked, this, [this, symbol = symbols[i]] {
            selectedIcon_.setValue(symbol);
            accept();
        });
        cells_ << cell;
    }
    for (int column = 0; column < kColumns; ++column)
        grid->setColumnStretch(column, 1);
    // A stretch on the empty row after the last one keeps the cells packed at the top when the
    // grid is shorter than the scroll area.
    grid->setRowStretch(grid->rowCount(), 1);
    layout->addWidget(SettingsKitUI::themedScrollArea(gridWidget, QStringLiteral("symbolGrid"), this), 1);

    connect(close, &QAbstractButton::clicked, this, &QDialog::reject);
    // Focus starts on the chosen cell, else on the first; with no symbols nothing takes focus.
    if (SymbolCell* start = cell(chosen))
        start->setFocus();
    else if (!cells_.isEmpty())
        cells_.first()->setFocus();
}

SymbolCell* SymbolPicker::cell(const QString& symbol) const
{
    for (SymbolCell* cell : cells_) {
        if (cell->symbol() == symbol)
            return cell;
    }
    return nullptr;
}

bool SymbolPicker::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        // indexOf only compares pointers, so a watched object that is not a cell yields -1 and is
        // left alone.
        const qsizetype at = cells_.indexOf(static_cast<SymbolCell*>(watched));
        int step = 0;
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Left: step = -1; break;
        case Qt::Key_Right: step = 1; break;
        case Qt::Key_Up: step = -kColumns; break;
        case Qt::Key_Down: step = kColumns; break;
        default: break;
        }
        // With six columns, Down from index 3 targets 9, and Right from index 5 wraps to 6, the
        // next row's first cell. A target outside the list leaves focus where it is, yet the key
        // is still consumed.
        if (at >= 0 && step != 0) {
            const qsizetype next = at + step;
            if (next >= 0 && next < cells_.size())
                cells_[next]->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    // Other keys and event types take the default handling.
    return QDialog::eventFilter(watched, event);
}

}  // namespace ondral
