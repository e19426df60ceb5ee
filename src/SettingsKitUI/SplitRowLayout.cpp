/*
 * Lays out two groups of widgets: leading ones from the left edge and trailing ones flush to the
 * right. When both groups do not fit side by side, the trailing group moves to its own line below.
 * plan() measures each group's shown items by size hint and decides the split for a given width.
 * sizeHint(), minimumSize(), heightForWidth() and setGeometry() all derive from it. Hidden items
 * take no room. Items are indexed leading first, then trailing.
 */
#include "SettingsKitUI/SplitRowLayout.h"

#include <QWidget>

#include <algorithm>

namespace SettingsKitUI {

namespace {

// The room one group's shown items take on a line.
struct Extent {
    int width = 0;
    int height = 0;
};

// Spacing falls only between shown items: widths 40 and 60 with spacing 8 give 108; the height is
// that of the tallest item.
Extent measure(const QList<QLayoutItem*>& items, int spacing)
{
    Extent extent;
    bool first = true;
    for (const QLayoutItem* item : items) {
        if (item->isEmpty())
            continue;
        const QSize size = item->sizeHint();
        extent.width += size.width() + (first ? 0 : spacing);
        extent.height = std::max(extent.height, size.height());
        first = false;
    }
    return extent;
}

// Places the shown items from `x` on, each centred on a line `height` tall at `top`.
void place(const QList<QLayoutItem*>& items, int x, int top, int height, int spacing)
{
    // Items keep their size hints rather than being stretched, and each is centred vertically on
    // its line.
    for (QLayoutItem* item : items) {
        if (item->isEmpty())
            continue;
        const QSize size = item->sizeHint();
        item->setGeometry(QRect(QPoint(x, top + (height - size.height()) / 2), size));
        x += size.width() + spacing;
    }
}

}  // namespace

struct SplitRowLayout::Plan {
    Extent leading;
    Extent trailing;
    bool split = false;
    int height = 0;  // of the lines, without the margins
};

SplitRowLayout::SplitRowLayout(QWidget* parent) : QLayout(parent) {}

SplitRowLayout::~SplitRowLayout()
{
    // Only the layout items are deleted; the widgets stay with their parent.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void SplitRowLayout::addLeading(QWidget* widget)
{
    addChildWidget(widget);
    leading_ << new QWidgetItem(widget);
    invalidate();
}

void SplitRowLayout::addTrailing(QWidget* widget)
{
    addChildWidget(widget);
    trailing_ << new QWidgetItem(widget);
    invalidate();
}

// Generic additions, such as QLayout::addWidget(), go into the leading group.
void SplitRowLayout::addItem(QLayoutItem* item)
{
    leading_ << item;
    invalidate();
}

int SplitRowLayout::count() const
{
    return int(leading_.size() + trailing_.size());
}

QLayoutItem* SplitRowLayout::itemAt(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    // With 2 leading and 3 trailing items, index 3 maps to trailing item 1.
    return index < leading_.size() ? leading_.at(index) : trailing_.at(index - leading_.size());
}

QLayoutItem* SplitRowLayout::takeAt(int index)
{
    if (index < 0 || index >= count())
        return nullptr;
    QLayoutItem* item = index < leading_.size() ? leading_.takeAt(index) : trailing_.takeAt(index - leading_.size());
    invalidate();
    return item;
}

SplitRowLayout::Plan SplitRowLayout::plan(int width) const
{
    // A negative spacing, Qt's value for an unset one, is treated as 0.
    const int gap = std::max(0, spacing());
    Plan lines{measure(leading_, gap), measure(trailing_, gap)};
    const bool both = lines.leading.width > 0 && lines.trailing.width > 0;
    // Splits only when both groups show something and do not fit with one gap: 100 + 8 + 120 = 228
    // > 200 splits, while an empty group never does.
    lines.split = both && lines.leading.width + gap + lines.trailing.width > width;
    lines.height = lines.split ? lines.leading.height + gap + lines.trailing.height
                               : std::max(lines.leading.height, lines.trailing.height);
    return lines;
}

QSize SplitRowLayout::sizeHint() const
{
    const Plan one = plan(QWIDGETSIZE_MAX);
    // The gap is counted only when both groups show items, so a lone group's hint is just its own
    // width.
    const int gap = one.leading.width > 0 && one.trailing.width > 0 ? std::max(0, spacing()) : 0;
    const QMargins margins = contentsMargins();
    return {one.leading.width + gap + one.trailing.width + margins.left() + margins.right(),
            one.height + margins.top() + margins.bottom()};
}

QSize SplitRowLayout::minimumSize() const
{
    const Plan one = plan(QWIDGETSIZE_MAX);
    const QMargins margins = contentsMargins();
    // The width is the wider group's, which is what the split arrangement needs; heightForWidth()
    // supplies the split height.
    return {std::max(one.leading.width, one.trailing.width) + margins.left() + margins.right(),
            one.height + margins.top() + margins.bottom()};
}

int SplitRowLayout::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    // Horizontal margins are removed before planning, so the split decision sees only the content
    // width.
    return plan(width - margins.left() - margins.right()).height + margins.top() + margins.bottom();
}

void SplitRowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const QRect area = rect.marginsRemoved(contentsMargins());
    const Plan lines = plan(area.width());
    split_ = lines.split;
    const int gap = std::max(0, spacing());
    // Unsplit, both groups centre on the common line height; split, the leading line is only as
    // tall as the leading group.
    const int firstLine = lines.split ? lines.leading.height : lines.height;
    place(leading_, area.left(), area.top(), firstLine, gap);
    const int trailingTop = lines.split ? area.top() + firstLine + gap : area.top();
    // QRect's right() is inclusive, hence the +1: in an area from 0 that is 300 wide, right() is
    // 299, so a 120-wide trailing group starts at 180.
    place(trailing_, area.right() + 1 - lines.trailing.width, trailingTop, lines.split ? lines.trailing.height : firstLine,
          gap);
}

}  // namespace SettingsKitUI
