/*
 * Implements pointer and key input for value tracks, the flat track's drawing and the value pill.
 * A press in ValueTrack sets dragging_ and dragValue_, each move updates dragValue_ and emits
 * shownValueChanged, and the release clears the drag and calls commit once. Keys commit at once,
 * except during a drag. FlatTrack turns shownValueChanged and draggingChanged into moves of its
 * fraction_ and stretch_ animations and repaints on each frame. Its subclasses supply the value
 * mapping and must call showInitialValue once constructed. ValuePill eases its border towards the
 * accent through drag_ while setDragging(true) holds.
 */
#include "SettingsKitUI/ValueTrack.h"

#include "SettingsKitUI/Motion.h"
#include "SettingsKitUI/TrackMath.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace SettingsKitUI {

namespace {

constexpr qreal kThumbWidth = 3;
constexpr qreal kThumbHeight = 28;
constexpr QSizeF kTick{1, 8};
constexpr qreal kMinimumPillWidth = 80;
// Room around the track and the pill for the half of a 2-wide outline that
// lies outside their edge.
constexpr qreal kOutlineMargin = 1;

// The thumb and the fill follow the shown value on a quick spring; the
// thumb stretches while dragged; the pill's border eases to the accent.
const Motion kThumbMotion = Motion::spring(0.1, 1);
const Motion kStretchMotion = Motion::easeInOut(0.15);
const Motion kPillMotion = Motion::spring(0.15, 0.8);

}  // namespace

ValueTrack::ValueTrack(QWidget* parent) : SettingsControl(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void ValueTrack::boundValueChanged()
{
    // During a drag the thumb follows dragValue_, so a bound change from elsewhere does not move
    // it. The change is still announced.
    if (!dragging_)
        emit shownValueChanged();
    announceValueChange();
}

void ValueTrack::mousePressEvent(QMouseEvent* event)
{
    // Only a left press that finds no drag in progress starts one. Other presses go to the base
    // class.
    if (event->button() != Qt::LeftButton || dragging_) {
        SettingsControl::mousePressEvent(event);
        return;
    }
    dragging_ = true;
    // dragging_ is already true here, so shownValue() returns dragValue_. Setting it to the bound
    // value first means valueAt never sees a value left over from an earlier drag.
    dragValue_ = boundValue();
    dragValue_ = valueAt(event->position().x());
    emit draggingChanged(true);
    // The thumb jumps to the pressed position at once, and a click with no movement still commits
    // that position on release.
    emit shownValueChanged();
}

void ValueTrack::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_) {
        SettingsControl::mouseMoveEvent(event);
        return;
    }
    const double value = valueAt(event->position().x());
    // An unchanged value emits nothing, which avoids restarting the thumb animation on every pixel
    // within one snapped value.
    if (value == dragValue_)
        return;
    dragValue_ = value;
    emit shownValueChanged();
}

void ValueTrack::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !dragging_) {
        SettingsControl::mouseReleaseEvent(event);
        return;
    }
    // dragging_ is cleared before commit, so shownValue() falls back to the bound value.
    dragging_ = false;
    emit draggingChanged(false);
    commit(dragValue_);  // the one write of this drag or click
    // Emitted after the commit, so listeners read the bound value again even when the commit left
    // it unchanged.
    emit shownValueChanged();
}

void ValueTrack::keyPressEvent(QKeyEvent* event)
{
    // During a drag, keys are not taken and go to the base class.
    const std::optional<double> value = dragging_ ? std::nullopt : valueForKey(event->key());
    if (!value) {
        SettingsControl::keyPressEvent(event);
        return;
    }
    // A key that leads to the current value, for example one at a bound, writes nothing.
    if (*value != boundValue())
        commit(*value);
}

void ValueTrack::enterEvent(QEnterEvent* event)
{
    setHovered(true);
    SettingsControl::enterEvent(event);
}

void ValueTrack::leaveEvent(QEvent* event)
{
    setHovered(false);
    SettingsControl::leaveEvent(event);
}

void ValueTrack::setHovered(bool hovered)
{
    // Emits only on a real change, since enter and leave events can repeat.
    if (hovered == hovered_)
        return;
    hovered_ = hovered;
    emit hoveredChanged(hovered);
}

FlatTrack::FlatTrack(qreal width, QWidget* parent)
    : ValueTrack(parent), width_(width), fraction_(new AnimatedValue(0, this)), stretch_(new AnimatedValue(0, this))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(fraction_, &AnimatedValue::changed, this, qOverload<>(&QWidget::update));
    connect(stretch_, &AnimatedValue::changed, this, qOverload<>(&QWidget::update));
    // The thumb animates towards the fraction of the shown value, which is the drag value during a
    // drag and the bound value otherwise.
    connect(this, &ValueTrack::shownValueChanged, this,
            [this] { fraction_->moveTo(fractionOf(shownValue()), kThumbMotion); });
    connect(this, &ValueTrack::draggingChanged, this, [this](bool dragging) {
        stretch_->moveTo(dragging ? 1 : 0, kStretchMotion);
        // The outline is chosen from isDragging() when painting and is not animated, so it needs
        // its own repaint.
        update();  // the outline changes at once
    });
}

void FlatTrack::showInitialValue()
{
    // This cannot run in FlatTrack's constructor: fractionOf is pure virtual there, so the
    // subclass calls it and the thumb appears at its place with no animation.
    fraction_->jumpTo(fractionOf(shownValue()));
}

double FlatTrack::valueAt(qreal x) const
{
    // The track is drawn from kOutlineMargin, so widget x 1 is position 0 on the track.
    return valueOnTrack(x - kOutlineMargin, width_);
}

QList<qreal> FlatTrack::tickCentres() const
{
    QList<qreal> centres;
    const int count = tickCount();
    for (int i = 0; i < count; ++i)
        centres << tickCentre(i, count, width_);
    return centres;
}

qreal FlatTrack::thumbPosition() const
{
    // Example: width 180 and fraction 0.5 give 88.5. The thumb's centre, 1.5 further on, matches
    // tickCentre at the same fraction.
    return (width_ - kThumbWidth) * fraction_->value();
}

Motion FlatTrack::thumbMotion() const
{
    return fraction_->lastMotion();
}

QSize FlatTrack::sizeHint() const
{
    // Example: width 180 gives 182 x 34, leaving room for the outline on every side.
    return QSizeF(width_ + 2 * kOutlineMargin, kHeight + 2 * kOutlineMargin).toSize();
}

void FlatTrack::paintEvent(QPaintEvent*)
{
    const SettingsTheme t = theme();
    const QColor accent = color(t.accentColor);
    const QColor border = color(t.borderColor);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    // The track is centred vertically when the widget is taller than kHeight.
    const QRectF track(kOutlineMargin, (height() - kHeight) / 2, width_, kHeight);
    QPainterPath trackShape;
    trackShape.addRoundedRect(track, t.cornerRadius, t.cornerRadius);
    p.fillPath(trackShape, color(t.secondaryBackground));
    // The 2-wide drag outline is centred on the edge, so half of it falls into the outline margin.
    const QPen outline = isDragging() ? QPen(withOpacity(accent, 0.3), 2) : QPen(border, t.borderWidth);
    strokeCentred(p, track, t.cornerRadius, outline);

    // The fill up to the thumb, inset by 2 and clipped to the track's shape.
    const qreal position = thumbPosition();
    // The fill is inset 2 from the top, left and bottom, grows with the thumb's position, and is
    // never narrower than 3, even at fraction 0.
    const QRectF fill(track.left() + 2, track.top() + 2, std::max<qreal>(position + 1.5, 3), kHeight - 4);
    QLinearGradient gradient(fill.topLeft(), fill.topRight());
    gradient.setColorAt(0, withOpacity(accent, 0.05));
    gradient.setColorAt(1, withOpacity(accent, 0.15));
    p.save();
    p.setClipPath(trackShape);
    // The fill's corner radius is one less than the track's, never below 0, so the fill follows
    // the inner curve.
    const qreal fillRadius = std::max<qreal>(0, t.cornerRadius - 1);
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawRoundedRect(fill, fillRadius, fillRadius);
    p.restore();

    // The thumb, stretched a little while dragged.
    const qreal thumbHeight = kThumbHeight * (1 + 0.1 * stretch_->value());
    const QRectF thumb(track.left() + position, track.center().y() - thumbHeight / 2, kThumbWidth, thumbHeight);
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    p.drawRoundedRect(thumb, 1.5, 1.5);

    // Tick marks, above the thumb.
    p.setBrush(withOpacity(border, 0.3));
    // Drawn after the thumb, so the ticks sit on top of it, and offset by the track's left edge
    // like the thumb.
    for (const qreal centre : tickCentres()) {
        p.drawRect(QRectF(track.left() + centre - kTick.width() / 2, track.center().y() - kTick.height() / 2,
                          kTick.width(), kTick.height()));
    }

    if (showsFocusRing())
        paintFocusRing(p, track.adjusted(1, 1, -1, -1), t.cornerRadius, accent);
}

ValuePill::ValuePill(qreal horizontalPadding, qreal verticalPadding, bool accentWhileDragging, QWidget* parent)
    : SettingsControl(parent),
      horizontalPadding_(horizontalPadding),
      verticalPadding_(verticalPadding),
      accentWhileDragging_(accentWhileDragging),
      drag_(new AnimatedValue(0, this))
{
    setObjectName(QStringLiteral("valueLabel"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(drag_, &AnimatedValue::changed, this, qOverload<>(&QWidget::update));
}

void ValuePill::setText(const QString& text)
{
    // The same text skips the layout and repaint.
    if (text == text_)
        return;
    text_ = text;
    // sizeHint depends on the text width, so the layout must be told.
    updateGeometry();
    update();
}

void ValuePill::setDragging(bool dragging)
{
    // A pill made without accentWhileDragging ignores drag changes, so drag_ stays at 0 and the
    // border stays plain.
    if (accentWhileDragging_)
        drag_->moveTo(dragging ? 1 : 0, kPillMotion);
}

qreal ValuePill::dragAccent() const
{
    return drag_->value();
}

QSize ValuePill::sizeHint() const
{
    const QFontMetricsF metrics(theme().monoFont);
    // Example: text 50 wide with a horizontal padding of 8 gives 66, raised to the minimum of 80,
    // so the widget is 82 wide.
    const qreal width = std::max(kMinimumPillWidth, metrics.horizontalAdvance(text_) + 2 * horizontalPadding_);
    return QSizeF(width + 2 * kOutlineMargin, metrics.height() + 2 * verticalPadding_ + 2 * kOutlineMargin).toSize();
}

void ValuePill::paintEvent(QPaintEvent*)
{
    const SettingsTheme t = theme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF pill = QRectF(rect()).adjusted(kOutlineMargin, kOutlineMargin, -kOutlineMargin, -kOutlineMargin);
    p.setPen(Qt::NoPen);
    p.setBrush(color(t.secondaryBackground));
    p.drawRoundedRect(pill, t.cornerRadius, t.cornerRadius);
    const qreal accent = drag_->value();
    const QColor outline = mix(color(t.borderColor), withOpacity(color(t.accentColor), 0.3), accent);
    // The pen width moves from the theme's border width to 2 with the accent. Example: border
    // width 1 at accent 0.5 gives 1.5.
    strokeCentred(p, pill, t.cornerRadius, QPen(outline, t.borderWidth + (2 - t.borderWidth) * accent));

    p.setFont(t.monoFont);
    p.setPen(color(t.primaryText));
    // The text is centred on the whole widget rect, not on the inset pill.
    p.drawText(QRectF(rect()), Qt::AlignCenter | Qt::TextSingleLine, text_);
}

}  // namespace SettingsKitUI
