/*
 * Implements a drop-down picker that grows in place instead of opening a popup. refresh() copies
 * the case texts from readTexts_ into texts_ and repaints; the constructor also wires it to every
 * change of the selection binding. Two animated values, started from 0, drive the chevron's turn
 * and the list's fade and scale. setExpanded moves both and asks for new geometry, and sizeHint
 * includes the list while it is open or still fading. Mouse and key handlers move hoveredRow_ and
 * call choose(), which writes the binding and closes the list.
 */
#include "SettingsKitUI/MenuPicker.h"

#include "SettingsKitUI/Motion.h"
#include "platform/SymbolIcons.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

using ondral::platform::SymbolIcons;

namespace SettingsKitUI {

namespace {

constexpr qreal kSymbolSide = 12;
constexpr qreal kRowPadding = 8;   // above and below a row's text
constexpr qreal kRowSpacing = 2;
constexpr qreal kListPadding = 4;  // above the first row and below the last
// Both animations use this one motion, so the chevron and the list move in step.
const Motion kOpenMotion = Motion::easeInOut(0.2);

}  // namespace

MenuPickerCore::MenuPickerCore(ChoiceTexts texts, Binding<int> selection, QWidget* parent)
    : SettingsControl(parent),
      readTexts_(std::move(texts)),
      selection_(std::move(selection)),
      chevron_(new AnimatedValue(0, this)),
      presence_(new AnimatedValue(0, this))
{
    setObjectName(QStringLiteral("MenuPicker"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(chevron_, &AnimatedValue::changed, this, qOverload<>(&QWidget::update));
    connect(presence_, &AnimatedValue::changed, this, qOverload<>(&QWidget::update));
    // A closed list gives its room back once it has faded out.
    connect(presence_, &AnimatedValue::settled, this, &QWidget::updateGeometry);
    selection_.observe(this, [this] { refresh(); });
    refresh();
}

QString MenuPickerCore::headerText() const
{
    const int index = selection_.value();
    // An index of -1, or one past the last case, gives empty text.
    return index >= 0 && index < count() ? texts_.at(index) : QString();
}

qreal MenuPickerCore::chevronAngle() const
{
    // A presence halfway through opening, chevron value 0.5, gives 90 degrees.
    return 180 * chevron_->value();
}

void MenuPickerCore::refresh()
{
    const QStringList texts = readTexts_();
    // Geometry changes only when the cases change; a hovered row past the new end is dropped so
    // painting and Return cannot use a missing index.
    if (texts != texts_) {
        texts_ = texts;
        if (hoveredRow_ && *hoveredRow_ >= count())
            hoveredRow_.reset();
        updateGeometry();
    }
    update();
    // The repaint and the announcement run on every call, because a selection change alone does
    // not change texts_.
    announceValueChange();
}

QAccessible::State MenuPickerCore::accessibleState() const
{
    QAccessible::State state;
    state.expandable = true;
    state.expanded = expanded_;
    state.collapsed = !expanded_;
    return state;
}

void MenuPickerCore::setExpanded(bool expanded)
{
    // Returning early avoids restarting both animations and sending a duplicate accessibility
    // event.
    if (expanded == expanded_)
        return;
    expanded_ = expanded;
    hoveredRow_.reset();
    chevron_->moveTo(expanded ? 1 : 0, kOpenMotion);
    presence_->moveTo(expanded ? 1 : 0, kOpenMotion);
    updateGeometry();
    update();
    if (QAccessible::isActive()) {
        // Both flags are set because an open or close flips expanded and collapsed together.
        QAccessible::State changed;
        changed.expanded = true;
        changed.collapsed = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
}

qreal MenuPickerCore::headerHeight() const
{
    // The height is at least 14 (the 12 of the symbol plus 2), so the chevron fits even with a
    // small font.
    return std::max<qreal>(QFontMetricsF(theme().bodyFont).height(), kSymbolSide + 2);
}

qreal MenuPickerCore::rowHeight() const
{
    // A font 16 high gives 8 + 16 + 8 = 32.
    return kRowPadding + QFontMetricsF(theme().bodyFont).height() + kRowPadding;
}

qreal MenuPickerCore::listHeight() const
{
    // With three rows of 32 this is 8 + 96 + 4 = 108; with no cases it is 8 and nothing is drawn.
    return 2 * kListPadding + count() * rowHeight() + std::max(0, count() - 1) * kRowSpacing;
}

QRectF MenuPickerCore::headerRect() const
{
    return {0, 0, static_cast<qreal>(width()), headerHeight()};
}

QRectF MenuPickerCore::rowRect(int index) const
{
    // With a header 16 high and rows of 32, row 1 starts at 16 + 4 + 34 = 54; the result does not
    // depend on whether the list is open.
    const qreal top = headerHeight() + kListPadding + index * (rowHeight() + kRowSpacing);
    return {0, top, static_cast<qreal>(width()), rowHeight()};
}

std::optional<int> MenuPickerCore::rowAt(QPointF point) const
{
    // While closed, nothing is hit, so a click on a list still fading out cannot select.
    if (!expanded_)
        return std::nullopt;
    for (int i = 0; i < count(); ++i) {
        if (rowRect(i).contains(point))
            return i;
    }
    return std::nullopt;
}

QSize MenuPickerCore::sizeHint() const
{
    const SettingsTheme t = theme();
    const QFontMetrics metrics(t.bodyFont);
    int widest = 0;
    for (const QString& text : texts_)
        widest = std::max(widest, metrics.horizontalAdvance(text));
    // The header needs the widest text, an 8 gap and the chevron; a row also needs the padding on
    // both sides, so the row's width usually wins.
    const int header = widest + 8 + static_cast<int>(kSymbolSide);
    const int row = qRound(2 * t.padding) + widest + 8 + static_cast<int>(kSymbolSide);
    const bool listShown = expanded_ || presence_->value() > 0;
    const qreal height = headerHeight() + (listShown ? listHeight() : 0);
    return {std::max(header, row), static_cast<int>(std::ceil(height))};
}

QSize MenuPickerCore::minimumSizeHint() const
{
    // The width may shrink to 80, where paintEvent elides the texts, but the height never does.
    return {80, sizeHint().height()};
}

void MenuPickerCore::paintEvent(QPaintEvent*)
{
    const SettingsTheme t = theme();
    const QColor accent = color(t.accentColor);
    const QColor primary = color(t.primaryText);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(t.bodyFont);
    const QFontMetricsF metrics(t.bodyFont);

    // Header: the selection's text and the chevron at the trailing edge.
    const QRectF header = headerRect();
    // The chevron square sits at the trailing edge, centred vertically in the header.
    const QRectF chevron(header.right() - kSymbolSide, header.center().y() - kSymbolSide / 2, kSymbolSide,
                         kSymbolSide);
    p.setPen(primary);
    p.drawText(header.adjusted(0, 0, -(kSymbolSide + 8), 0), Qt::AlignLeft | Qt::AlignVCenter,
               metrics.elidedText(headerText(), Qt::ElideRight, header.width() - kSymbolSide - 8));
    // Rotating about the chevron's centre turns it in place; save and restore keep the rotation
    // off the list.
    p.save();
    p.translate(chevron.center());
    p.rotate(chevronAngle());
    p.translate(-chevron.center());
    SymbolIcons::paint(p, chevron, QStringLiteral("chevron.down"), color(t.secondaryText));
    p.restore();
    if (showsFocusRing())
        paintFocusRing(p, header.adjusted(1, 1, -1, -1), t.cornerRadius, accent);

    // The list fades in and grows from 0.95 at its top centre.
    const qreal presence = presence_->value();
    if (presence <= 0 || count() == 0)
        return;
    const qreal listTop = header.bottom();
    // Presence 0 gives scale 0.95 and presence 1 gives 1.0; the translate pair around the scale
    // anchors it at the list's top centre.
    const qreal scale = 0.95 + 0.05 * presence;
    p.setOpacity(std::clamp<qreal>(presence, 0, 1));
    p.translate(width() / 2.0, listTop);
    p.scale(scale, scale);
    p.translate(-width() / 2.0, -listTop);
    const int k = selection_.value();
    for (int i = 0; i < count(); ++i) {
        const QRectF row = rowRect(i);
        // An empty hoveredRow_ never equals i, so no row is tinted then.
        if (hoveredRow_ == i)
            p.fillRect(row, withOpacity(accent, 0.1));
        const bool selected = i == k;
        const QRectF inner = row.adjusted(t.padding, 0, -t.padding, 0);
        p.setPen(selected ? accent : primary);
        p.drawText(inner.adjusted(0, 0, -(kSymbolSide + 8), 0), Qt::AlignLeft | Qt::AlignVCenter,
                   metrics.elidedText(texts_.at(i), Qt::ElideRight, inner.width() - kSymbolSide - 8));
        if (selected) {
            SymbolIcons::paint(p, QRectF(inner.right() - kSymbolSide, row.center().y() - kSymbolSide / 2, kSymbolSide,
                                         kSymbolSide),
                               QStringLiteral("checkmark"), accent);
        }
    }
}

// Writing the binding and refreshing first makes the header show the new case while the list
// animates closed.
void MenuPickerCore::choose(int index)
{
    selection_.setValue(index);
    refresh();
    setExpanded(false);
}

void MenuPickerCore::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF at = event->position();
    if (headerRect().contains(at)) {
        setExpanded(!expanded_);
        return;
    }
    if (const auto row = rowAt(at)) {
        choose(*row);
        return;
    }
    // The gaps between and around the rows close the list.
    if (expanded_ && rect().contains(at.toPoint()))
        setExpanded(false);
}

void MenuPickerCore::mouseMoveEvent(QMouseEvent* event)
{
    const std::optional<int> row = rowAt(event->position());
    // Repaints only when the hovered row changes, not on every mouse move.
    if (row != hoveredRow_) {
        hoveredRow_ = row;
        update();
    }
}

void MenuPickerCore::leaveEvent(QEvent* event)
{
    if (hoveredRow_) {
        hoveredRow_.reset();
        update();
    }
    SettingsControl::leaveEvent(event);
}

void MenuPickerCore::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool activate = key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
    if (!expanded_) {
        if (activate || key == Qt::Key_Down) {
            setExpanded(true);
            const int k = selection_.value();
            // Opening from the keyboard highlights the current selection so Up and Down start from
            // it; a value that is not a case highlights nothing.
            hoveredRow_ = k >= 0 && k < count() ? std::optional<int>(k) : std::nullopt;
            update();
            return;
        }
        SettingsControl::keyPressEvent(event);
        return;
    }
    if (key == Qt::Key_Escape) {
        setExpanded(false);
    } else if (activate) {
        if (hoveredRow_)
            choose(*hoveredRow_);
        else
            setExpanded(false);
    } else if ((key == Qt::Key_Down || key == Qt::Key_Up) && count() > 0) {
        const int step = key == Qt::Key_Down ? 1 : -1;
        // With nothing highlighted, Down goes to row 0 and Up to the last row; the clamp stops at
        // either end without wrapping, so Up on row 0 stays there.
        hoveredRow_ = hoveredRow_ ? std::clamp(*hoveredRow_ + step, 0, count() - 1) : (step > 0 ? 0 : count() - 1);
        update();
    } else {
        SettingsControl::keyPressEvent(event);
    }
}

}  // namespace SettingsKitUI
