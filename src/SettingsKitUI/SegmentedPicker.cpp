/*
 * Implements the segmented picker. Pure helpers map a pointer x to a segment and a fractional
 * indicator position to a rectangle, and SegmentedPickerCore paints a track, a sliding indicator
 * and labelled segments. refresh re-reads the texts and the selection through the bindings; it
 * runs at construction, whenever the observed selection changes and after each select, and it
 * moves the indicator spring towards the selected index. Presses and drags write the index under
 * the pointer, hover drives one AnimatedValue per segment through highlightOne, and the arrow,
 * Home and End keys step the selection. The hover values are rebuilt whenever the texts change, so
 * hover_ keeps one entry per segment.
 */
#include "SettingsKitUI/SegmentedPicker.h"

#include "SettingsKitUI/Motion.h"
#include "platform/SymbolIcons.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

using ondral::platform::SymbolIcons;

namespace SettingsKitUI {

namespace {

constexpr qreal kHeight = 40;
constexpr qreal kLabelHeight = 36;
constexpr qreal kSymbolSide = 12;
// With response 0.2 and damping 0.9, the indicator settles in about 0.244 s with a slight
// overshoot.
const Motion kIndicatorSpring = Motion::spring(0.2, 0.9);
const Motion kHoverMotion = Motion::easeInOut(0.15);
const Motion kDragEndMotion = Motion::easeInOut(0.2);

}  // namespace

namespace segmented {

int indexAt(qreal x, qreal width, int count)
{
    // Degenerate input gives 0. An infinite x passes this test and is clamped below: +inf gives
    // count-1 and -inf gives 0.
    if (count <= 0 || !(width > 0) || !std::isfinite(width) || std::isnan(x))
        return 0;
    const qreal position = x / width * count;
    if (position <= 0)
        return 0;
    if (position >= count)
        return count - 1;
    // For example, x 130 in a width of 300 with 3 segments gives position 1.3, which becomes index
    // 1.
    return static_cast<int>(position);  // truncates toward zero
}

QRectF indicatorRect(qreal width, int count, qreal position)
{
    if (count <= 0 || !(width > 0) || !std::isfinite(width))
        return {};
    const qreal segment = width / count;
    // For example, width 300 and 3 segments give segment 100 and an indicator 92 wide; position 1
    // puts the centre at 150, so the rectangle starts at x 104, y 4.
    const qreal indicatorWidth = std::max<qreal>(0, segment - 8);
    // A fractional position slides the indicator between segments while the spring runs, and past
    // the target while it overshoots.
    const qreal centre = segment * position + segment / 2;
    return {centre - indicatorWidth / 2, (kHeight - 32) / 2, indicatorWidth, 32};
}

std::optional<QString> defaultIcon(const QString& description)
{
    static const std::pair<const char*, const char*> table[] = {
        {"fast", "hare"},
        {"performance", "hare"},
        {"balanced", "slider.horizontal.below.square.and.square.filled"},
        {"accurate", "waveform"},
        {"quality", "waveform"},
        {"top left", "arrow.up.left"},
        {"top center", "arrow.up"},
        {"top right", "arrow.up.right"},
        {"center", "circle.grid.3x3"},
        {"bottom left", "arrow.down.left"},
        {"bottom center", "arrow.down"},
        {"bottom right", "arrow.down.right"},
    };
    // The whole lowered text must equal a keyword: "Fast" matches, but "Very fast" does not.
    const QString key = description.toLower();
    for (const auto& [keyword, symbol] : table) {
        if (key == QLatin1String(keyword))
            return QString::fromLatin1(symbol);
    }
    return std::nullopt;
}

}  // namespace segmented

SegmentedPickerCore::SegmentedPickerCore(ChoiceTexts texts, Binding<int> selection, SymbolLookup symbols,
                                         QWidget* parent)
    : SettingsControl(parent),
      readTexts_(std::move(texts)),
      selection_(std::move(selection)),
      symbols_(std::move(symbols)),
      indicator_(new AnimatedValue(0, this)),
      dragStroke_(new AnimatedValue(0, this))
{
    setObjectName(QStringLiteral("SegmentedPicker"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(indicator_, &AnimatedValue::changed, this, qOverload<>(&QWidget::update));
    connect(dragStroke_, &AnimatedValue::changed, this, qOverload<>(&QWidget::update));
    selection_.observe(this, [this] { refresh(); });
    refresh();
    // refresh has just started a spring from 0; jumpTo stops it and places the indicator on the
    // selection without animating. For example, selection 2 lands on 2 at once.
    indicator_->jumpTo(selectedIndex());
}

int SegmentedPickerCore::selectedIndex() const
{
    const int index = selection_.value();
    // An out-of-range value counts as 0, so the indicator rests on the first segment.
    return index >= 0 && index < count() ? index : 0;
}

std::optional<QString> SegmentedPickerCore::symbolAt(int index) const
{
    // The caller's lookup is asked first, even for indices out of range; only when it returns
    // nullopt do the default icons apply.
    if (symbols_) {
        if (auto own = symbols_(index))
            return own;
    }
    if (index < 0 || index >= count())
        return std::nullopt;
    return segmented::defaultIcon(texts_.at(index));
}

QRectF SegmentedPickerCore::indicatorRect() const
{
    return segmented::indicatorRect(width(), count(), indicator_->value());
}

Motion SegmentedPickerCore::indicatorMotion() const
{
    return indicator_->lastMotion();
}

void SegmentedPickerCore::refresh()
{
    const QStringList texts = readTexts_();
    // Only a real change of texts rebuilds the hover values and asks for a new layout.
    if (texts != texts_) {
        texts_ = texts;
        syncHoverAnimations();
        updateGeometry();
    }
    const int k = selectedIndex();
    // Comparing against the pending target avoids restarting the spring when the same index is
    // written again, for example during a drag.
    if (indicator_->target() != k)
        indicator_->moveTo(k, kIndicatorSpring);
    update();
    announceValueChange();
}

void SegmentedPickerCore::syncHoverAnimations()
{
    // The old values are deleted. The new ones start at 1 for the hovered segment and 0 elsewhere,
    // without animating.
    qDeleteAll(hover_);
    hover_.clear();
    for (int i = 0; i < count(); ++i) {
        auto* value = new AnimatedValue(hovered_ == i ? 1 : 0, this);
        connect(value, &AnimatedValue::changed, this, qOverload<>(&QWidget::update));
        hover_ << value;
    }
    // A hover index past the new end is dropped.
    if (hovered_ && *hovered_ >= count())
        hovered_.reset();
}

QString SegmentedPickerCore::accessibleValue() const
{
    const int index = selection_.value();
    // Unlike selectedIndex, an out-of-range value gives an empty string rather than the first
    // text.
    return index >= 0 && index < count() ? texts_.at(index) : QString();
}

QSize SegmentedPickerCore::sizeHint() const
{
    const QFontMetrics metrics(theme().bodyFont);
    int widest = 0;
    for (int i = 0; i < count(); ++i) {
        const int symbol = symbolAt(i) ? static_cast<int>(kSymbolSide) + 4 : 0;
        widest = std::max(widest, symbol + metrics.horizontalAdvance(texts_.at(i)));
    }
    // Every segment is as wide as the widest label plus 24. For example, a widest label of 60 with
    // 3 segments gives 252.
    return {std::max(1, count()) * (widest + 24), static_cast<int>(kHeight)};
}

QSize SegmentedPickerCore::minimumSizeHint() const
{
    return {std::max(1, count()) * 32, static_cast<int>(kHeight)};
}

void SegmentedPickerCore::paintEvent(QPaintEvent*)
{
    const SettingsTheme t = theme();
    const QColor accent = color(t.accentColor);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    // Track, with a stroke that turns accent while a drag lasts.
    const QRectF track(0, 0, width(), kHeight);
    p.setPen(Qt::NoPen);
    p.setBrush(color(t.secondaryBackground));
    p.drawRoundedRect(track, t.cornerRadius, t.cornerRadius);
    const qreal drag = dragStroke_->value();
    // drag runs from 0 to 1. It blends the border towards 30 % accent and the pen width from
    // borderWidth towards 2.
    const QColor stroke = mix(color(t.borderColor), withOpacity(accent, 0.3), drag);
    strokeCentred(p, track, t.cornerRadius, QPen(stroke, t.borderWidth + (2 - t.borderWidth) * drag));

    // Indicator.
    if (count() > 0) {
        const QRectF indicator = indicatorRect();
        const qreal radius = std::max<qreal>(0, t.cornerRadius - 2);
        p.setBrush(withOpacity(accent, 0.15));
        p.drawRoundedRect(indicator, radius, radius);
        strokeCentred(p, indicator, radius, QPen(accent, 2));
    }

    // Segments.
    const qreal segment = count() > 0 ? width() / static_cast<qreal>(count()) : 0;
    // This is the raw value, not selectedIndex: an out-of-range value marks no label as selected
    // while the indicator sits on the first segment.
    const int k = selection_.value();
    const QFontMetricsF metrics(t.bodyFont);
    p.setFont(t.bodyFont);
    for (int i = 0; i < count(); ++i) {
        const bool selected = i == k;
        const qreal hover = hover_.at(i)->value();
        const QRectF cell(segment * i, (kHeight - kLabelHeight) / 2, segment, kLabelHeight);
        const QColor ink = selected ? accent : color(t.primaryText);
        p.save();
        // Unselected labels go from 0.6 to 0.8 opacity and grow up to 5 % as hover reaches 1.
        p.setOpacity(selected ? 1.0 : 0.6 + 0.2 * hover);
        scaleAbout(p, cell.center(), 1 + 0.05 * hover);

        const std::optional<QString> symbol = symbolAt(i);
        const qreal symbolWidth = symbol ? kSymbolSide + 4 : 0;
        // The text gets the cell less 8 of padding and the symbol's width, and is elided to fit.
        const qreal room = std::max<qreal>(0, cell.width() - 8 - symbolWidth);
        const QString text = metrics.elidedText(texts_.at(i), Qt::ElideRight, room);
        const qreal labelWidth = symbolWidth + metrics.horizontalAdvance(text);
        // The symbol and text are centred together in the cell.
        qreal x = cell.center().x() - labelWidth / 2;
        if (symbol) {
            SymbolIcons::paint(p, QRectF(x, cell.center().y() - kSymbolSide / 2, kSymbolSide, kSymbolSide), *symbol,
                               ink);
            x += symbolWidth;
        }
        p.setPen(ink);
        p.drawText(QRectF(x, cell.top(), cell.right() - x, cell.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
        p.restore();
    }

    if (showsFocusRing())
        paintFocusRing(p, track.adjusted(1, 1, -1, -1), t.cornerRadius, accent);
}

void SegmentedPickerCore::select(int index)
{
    // Every change of a press or a drag writes, also the selected case again.
    selection_.setValue(index);
    // Reads back the texts and the selection, and moves the indicator and the accessible value
    // with them.
    refresh();
}

void SegmentedPickerCore::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || count() == 0)
        return;
    // The start index and the full stroke are set only when a drag begins, not on a repeated press
    // during it.
    if (!dragging_) {
        dragging_ = true;
        dragStart_ = selection_.value();
        dragStroke_->jumpTo(1);
    }
    select(segmented::indexAt(event->position().x(), width(), count()));
}

void SegmentedPickerCore::mouseMoveEvent(QMouseEvent* event)
{
    const qreal x = event->position().x();
    // While dragging, every move selects; indexAt clamps positions beyond either edge to the first
    // or last segment.
    if (dragging_) {
        select(segmented::indexAt(x, width(), count()));
        return;
    }
    if (rect().contains(event->position().toPoint()) && count() > 0)
        setHovered(segmented::indexAt(x, width(), count()));
    else
        setHovered(std::nullopt);
}

void SegmentedPickerCore::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !dragging_)
        return;
    dragging_ = false;
    // The drag stroke eases back to the plain border over 0.2 s.
    dragStroke_->moveTo(0, kDragEndMotion);
    // A release outside the widget clears the hover.
    if (!rect().contains(event->position().toPoint()))
        setHovered(std::nullopt);
}

void SegmentedPickerCore::leaveEvent(QEvent* event)
{
    setHovered(std::nullopt);
    SettingsControl::leaveEvent(event);
}

void SegmentedPickerCore::setHovered(std::optional<int> index)
{
    // Setting the same hover again is a no-op, so highlightOne does not run again.
    if (index == hovered_)
        return;
    hovered_ = index;
    highlightOne(hover_, hovered_, kHoverMotion);
}

void SegmentedPickerCore::keyPressEvent(QKeyEvent* event)
{
    if (count() == 0) {
        SettingsControl::keyPressEvent(event);
        return;
    }
    // Steps from selectedIndex, so an out-of-range value starts from segment 0.
    const int k = selectedIndex();
    int next = k;
    switch (event->key()) {
    case Qt::Key_Left:
        next = std::max(0, k - 1);
        break;
    case Qt::Key_Right:
        next = std::min(count() - 1, k + 1);
        break;
    case Qt::Key_Home:
        next = 0;
        break;
    case Qt::Key_End:
        next = count() - 1;
        break;
    default:
        SettingsControl::keyPressEvent(event);
        return;
    }
    // The comparison is against the raw value: with a value of -1, Left gives 0, which differs
    // from -1, so 0 is written.
    if (next != selection_.value())
        select(next);
}

}  // namespace SettingsKitUI
