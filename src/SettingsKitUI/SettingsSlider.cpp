/*
 * Implements the slider control and its three drawings. ModernSettingsSlider reads the slider
 * configuration and builds either a MinimalSettingsSlider (a settings row holding a flat track and
 * a value pill) or a ModernSliderRow (texts, value pill and an animated ModernSliderTrack). It
 * rebuilds when the configured style changes. Each track keeps a copy of the parameters with a
 * usable step, observes the bound value, maps positions to values through the slider helpers, and
 * writes back through commit. followTrack keeps each value pill's text and drag highlight in step
 * with its track.
 */
#include "SettingsKitUI/SettingsSlider.h"

#include "SettingsKitUI/Environment.h"
#include "SettingsKitUI/Motion.h"
#include "SettingsKitUI/TrackMath.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QPainter>

namespace SettingsKitUI {

namespace {

// The two drawn layouts of the modern slider.
struct ModernMetrics {
    qreal areaHeight;
    qreal barHeight;
    qreal thumbWidth;
    qreal thumbHeight;
    qreal shadowAtRest;
    qreal shadowDragging;
    qreal labelPaddingH;
    qreal labelPaddingV;
};
// Read in field order: area height 20, bar 3, thumb 3 by 14, shadow 1 at rest and 3 while
// dragging, label padding 8 by 4.
constexpr ModernMetrics kCompact{20, 3, 3, 14, 1, 3, 8, 4};
constexpr ModernMetrics kModern{32, 4, 4, 18, 2, 4, 12, 6};
// Fixed width of the compact track; the modern track expands instead.
constexpr qreal kCompactWidth = 120;
constexpr int kSpacing = 12;

const ModernMetrics& metrics(bool compact)
{
    return compact ? kCompact : kModern;
}

const Motion kHoverSpring = Motion::spring(0.3, 0.9);
const Motion kDragSpring = Motion::spring(0.25, 0.8);

// Arrow keys step along the grid; Home and End give what the track's ends give.
std::optional<double> sliderKey(int key, double bound, const ClosedRange<double>& range, std::optional<double> step,
                                const std::function<double(bool end)>& atEnd)
{
    // Left and Down step down, Right and Up step up, from the bound value; any other key gives no
    // value.
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        return slider::keyStep(bound, -1, range, step);
    case Qt::Key_Right:
    case Qt::Key_Up:
        return slider::keyStep(bound, +1, range, step);
    // Home and End go through the track's own position-to-value mapping at its two ends, so they
    // land where that mapping snaps.
    case Qt::Key_Home:
        return atEnd(false);
    case Qt::Key_End:
        return atEnd(true);
    default:
        return std::nullopt;
    }
}

SliderParameters withUsableStep(SliderParameters parameters)
{
    // Normalised once, so every later computation sees either a usable step or none.
    parameters.step = slider::usableStep(parameters.step);
    return parameters;
}

bool showsSliderValue(const std::optional<bool>& own, const QWidget& widget)
{
    // An explicit per-slider choice overrides the configuration, which is read afresh on each
    // call.
    return own.value_or(settingsSliderConfiguration(widget).showValue);
}

// The label shows the track's shown value and turns accent while it is dragged.
void followTrack(ValuePill* label, ValueTrack* track, const SliderParameters& parameters)
{
    const auto showText = [label, track, unit = parameters.unit, precision = parameters.precision] {
        // The text follows the shown value, not the bound one, so it tracks the pointer during a
        // drag.
        label->setText(slider::valueText(track->shownValue(), precision, unit));
    };
    QObject::connect(track, &ValueTrack::shownValueChanged, label, showText);
    QObject::connect(track, &ValueTrack::draggingChanged, label, &ValuePill::setDragging);
    // Called once so the label has text before the track emits any change.
    showText();
}

}  // namespace

MinimalSliderTrack::MinimalSliderTrack(const SliderParameters& parameters, QWidget* parent)
    : FlatTrack(slider::kMinimalWidth, parent), parameters_(withUsableStep(parameters))
{
    setObjectName(QStringLiteral("track"));
    setAccessibleName(parameters.title);
    // Changes made to the bound value elsewhere are forwarded to the track's own handling.
    parameters_.value.observe(this, [this] { boundValueChanged(); });
    showInitialValue();
}

int MinimalSliderTrack::tickCount() const
{
    return slider::tickCount(parameters_.range, parameters_.step);
}

double MinimalSliderTrack::fractionOf(double value) const
{
    return slider::fraction(value, parameters_.range);
}

double MinimalSliderTrack::valueOnTrack(qreal x, qreal trackWidth) const
{
    return slider::minimalValueAt(x, trackWidth, parameters_.range, parameters_.step);
}

std::optional<double> MinimalSliderTrack::valueForKey(int key) const
{
    return sliderKey(key, boundValue(), parameters_.range, parameters_.step, [this](bool end) {
        // Home and End use positions 0 and the fixed minimal width, whatever the widget's actual
        // width.
        return valueOnTrack(end ? slider::kMinimalWidth : 0, slider::kMinimalWidth);
    });
}

QString MinimalSliderTrack::valueText() const
{
    return slider::valueText(boundValue(), parameters_.precision, parameters_.unit);
}

MinimalSettingsSlider::MinimalSettingsSlider(const SliderParameters& parameters, QWidget* parent)
    : SettingsRow(parameters.title, parameters.description, new QWidget, parent),
      showValue_(parameters.showValue),
      track_(new MinimalSliderTrack(parameters)),
      label_(new ValuePill(12, 6, true))
{
    setObjectName(QStringLiteral("MinimalSettingsSlider"));
    auto* trailing = new QHBoxLayout(content());
    trailing->setContentsMargins(0, 0, 0, 0);
    trailing->setSpacing(kSpacing);
    trailing->addWidget(track_, 0, Qt::AlignVCenter);
    trailing->addWidget(label_, 0, Qt::AlignVCenter);
    followTrack(label_, track_, parameters);
    // Needed because the base constructor's own call dispatched only to SettingsRow's version,
    // before label_ existed.
    environmentChanged();
}

bool MinimalSettingsSlider::showsValue() const
{
    return showsSliderValue(showValue_, *this);
}

void MinimalSettingsSlider::environmentChanged()
{
    label_->setVisible(showsValue());
    SettingsRow::environmentChanged();
}

ModernSliderTrack::ModernSliderTrack(const SliderParameters& parameters, bool compact, QWidget* parent)
    : ValueTrack(parent),
      parameters_(withUsableStep(parameters)),
      compact_(compact),
      hover_(new AnimatedValue(0, this)),
      drag_(new AnimatedValue(0, this))
{
    setObjectName(QStringLiteral("track"));
    setAccessibleName(parameters.title);
    if (compact_)
        setFixedSize(QSizeF(kCompactWidth, kCompact.areaHeight).toSize());
    else
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(hover_, &AnimatedValue::changed, this, qOverload<>(&QWidget::update));
    connect(drag_, &AnimatedValue::changed, this, qOverload<>(&QWidget::update));
    connect(this, &ValueTrack::shownValueChanged, this, qOverload<>(&QWidget::update));
    // Hover and drag each drive a value animating between 0 and 1, which thumbScale and paintEvent
    // read on each repaint.
    connect(this, &ValueTrack::hoveredChanged, this,
            [this](bool hovered) { hover_->moveTo(hovered ? 1 : 0, kHoverSpring); });
    connect(this, &ValueTrack::draggingChanged, this,
            [this](bool dragging) { drag_->moveTo(dragging ? 1 : 0, kDragSpring); });
    parameters_.value.observe(this, [this] { boundValueChanged(); });
}

qreal ModernSliderTrack::thumbCentre() const
{
    return slider::modernThumbCentre(slider::fraction(shownValue(), parameters_.range), width(),
                                     metrics(compact_).thumbWidth);
}

QSizeF ModernSliderTrack::thumbScale() const
{
    const qreal drag = drag_->value();
    // Hover counts only as far as the thumb is not dragged, so the effects blend rather than add:
    // drag 1 gives 1.3 by 1.1 whatever the hover, and hover 1 with drag 0 gives 1.1 by 1.05.
    const qreal hover = hover_->value() * (1 - drag);
    return {1 + 0.1 * hover + 0.3 * drag, 1 + 0.05 * hover + 0.1 * drag};
}

Motion ModernSliderTrack::hoverMotion() const
{
    return hover_->lastMotion();
}

Motion ModernSliderTrack::dragMotion() const
{
    return drag_->lastMotion();
}

QSize ModernSliderTrack::sizeHint() const
{
    if (compact_)
        return QSizeF(kCompactWidth, kCompact.areaHeight).toSize();
    // Modern prefers twice the minimal track's width at area height 32.
    return QSizeF(2 * slider::kMinimalWidth, kModern.areaHeight).toSize();
}

QSize ModernSliderTrack::minimumSizeHint() const
{
    if (compact_)
        return sizeHint();
    // At least four thumb widths, i.e. 16 by 32.
    return QSizeF(4 * kModern.thumbWidth, kModern.areaHeight).toSize();
}

QString ModernSliderTrack::accessibleValue() const
{
    return slider::valueText(boundValue(), parameters_.precision, parameters_.unit);
}

double ModernSliderTrack::valueAt(qreal x) const
{
    return slider::modernValueAt(x, width(), metrics(compact_).thumbWidth, parameters_.range, parameters_.step);
}

std::optional<double> ModernSliderTrack::valueForKey(int key) const
{
    // Home and End use the current widget width, so they reach the track's ends at any size.
    return sliderKey(key, boundValue(), parameters_.range, parameters_.step,
                     [this](bool end) { return valueAt(end ? width() : 0); });
}

void ModernSliderTrack::paintEvent(QPaintEvent*)
{
    const SettingsTheme t = theme();
    const ModernMetrics& m = metrics(compact_);
    const QColor text = color(t.primaryText);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);

    const qreal middle = height() / 2.0;
    const qreal barRadius = m.barHeight / 2;
    const QRectF bar(0, middle - barRadius, width(), m.barHeight);
    p.setBrush(withOpacity(color(t.borderColor), 0.3));
    p.drawRoundedRect(bar, barRadius, barRadius);

    const qreal centre = thumbCentre();
    p.setBrush(withOpacity(text, 0.6));
    // The fill runs from the left edge to the thumb's centre and is at least 2 wide, so some fill
    // shows even at the left end.
    p.drawRoundedRect(QRectF(bar.left(), bar.top(), std::max<qreal>(centre, 2), m.barHeight), barRadius, barRadius);

    // The thumb with a soft shadow that darkens and widens while dragged.
    const QSizeF scale = thumbScale();
    const qreal drag = drag_->value();
    const QSizeF size(m.thumbWidth * scale.width(), m.thumbHeight * scale.height());
    const QRectF thumb(QPointF(centre - size.width() / 2, middle - size.height() / 2), size);
    const qreal thumbRadius = size.width() / 2;
    const qreal shadowRadius = m.shadowAtRest + (m.shadowDragging - m.shadowAtRest) * drag;
    const QColor shadow = withOpacity(text, 0.15 + 0.15 * drag);
    constexpr int kShadowLayers = 4;
    // Rounded rects drawn from the widest spread inward, with the spread growing from the rest
    // radius to the dragging radius as drag goes from 0 to 1: modern at rest gives spreads 2, 1.5,
    // 1 and 0.5, and fully dragged gives 4, 3, 2 and 1.
    for (int layer = kShadowLayers; layer >= 1; --layer) {
        const qreal spread = shadowRadius * layer / kShadowLayers;
        p.setBrush(withOpacity(shadow, 1.0 / kShadowLayers));
        p.drawRoundedRect(thumb.adjusted(-spread, -spread, spread, spread), thumbRadius + spread,
                          thumbRadius + spread);
    }
    // The thumb is painted last so it covers the shadow layers.
    p.setBrush(text);
    p.drawRoundedRect(thumb, thumbRadius, thumbRadius);

    if (showsFocusRing())
        paintFocusRing(p, QRectF(rect()).adjusted(1, 1, -1, -1), t.cornerRadius, color(t.accentColor));
}

ModernSliderRow::ModernSliderRow(const SliderParameters& parameters, bool compact, QWidget* parent)
    : SettingsRowBase(nullptr, parent),
      showValue_(parameters.showValue),
      track_(new ModernSliderTrack(parameters, compact, this)),
      label_(new ValuePill(metrics(compact).labelPaddingH, metrics(compact).labelPaddingV, false, this))
{
    setObjectName(compact ? QStringLiteral("CompactSliderRow") : QStringLiteral("ModernSliderRow"));
    QBoxLayout* texts = makeTexts(parameters.title, parameters.description);
    // The texts get stretch 1 in both layouts, so they absorb spare width while the label and
    // track keep their size hints.
    if (compact) {
        auto* line = new QHBoxLayout(this);
        line->setSpacing(kSpacing);
        line->addLayout(texts, 1);
        line->addWidget(label_, 0, Qt::AlignVCenter);
        line->addWidget(track_, 0, Qt::AlignVCenter);
    } else {
        auto* column = new QVBoxLayout(this);
        column->setSpacing(kSpacing);
        auto* top = new QHBoxLayout;
        top->setSpacing(kSpacing);
        top->addLayout(texts, 1);
        top->addWidget(label_, 0, Qt::AlignTop);
        column->addLayout(top);
        column->addWidget(track_);
    }
    followTrack(label_, track_, parameters);
    environmentChanged();
}

bool ModernSliderRow::showsValue() const
{
    return showsSliderValue(showValue_, *this);
}

void ModernSliderRow::environmentChanged()
{
    const SettingsTheme t = theme();
    const int half = qRound(t.spacing / 2);
    // Half the theme spacing above and below, e.g. spacing 12 gives margins of 6.
    layout()->setContentsMargins(0, half, 0, half);
    styleTexts(t);
    label_->setVisible(showsValue());
    SettingsControl::environmentChanged();
}

ModernSettingsSlider::ModernSettingsSlider(const SliderParameters& parameters, QWidget* parent)
    : SettingsControl(parent), parameters_(parameters)
{
    setObjectName(QStringLiteral("ModernSettingsSlider"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    build();
}

MinimalSettingsSlider* ModernSettingsSlider::minimalSlider() const
{
    return qobject_cast<MinimalSettingsSlider*>(presentation_);
}

ModernSliderRow* ModernSettingsSlider::modernRow() const
{
    return qobject_cast<ModernSliderRow*>(presentation_);
}

ValueTrack* ModernSettingsSlider::track() const
{
    if (auto* minimal = minimalSlider())
        return minimal->track();
    // After build exactly one presentation exists, so when it is not the minimal slider it is the
    // modern row.
    return modernRow()->track();
}

ValuePill* ModernSettingsSlider::valueLabel() const
{
    if (auto* minimal = minimalSlider())
        return minimal->valueLabel();
    return modernRow()->valueLabel();
}

bool ModernSettingsSlider::showsValue() const
{
    return showsSliderValue(parameters_.showValue, *this);
}

void ModernSettingsSlider::environmentChanged()
{
    // A changed style replaces the presentation entirely; the value lives in the binding, so
    // nothing is lost.
    if (settingsSliderConfiguration(*this).style != drawnStyle_) {
        build();
    } else {
        // A new parent is announced to this widget only; the drawing below
        // reads the configuration (the label's visibility) afresh too.
        QEvent changed(environmentChangeEvent());
        QCoreApplication::sendEvent(presentation_, &changed);
    }
    SettingsControl::environmentChanged();
}

void ModernSettingsSlider::build()
{
    drawnStyle_ = settingsSliderConfiguration(*this).style;
    QWidget* presentation = nullptr;
    if (drawnStyle_ == SliderStyle::minimal)
        presentation = new MinimalSettingsSlider(parameters_, this);
    else
        presentation = new ModernSliderRow(parameters_, drawnStyle_ == SliderStyle::compact, this);
    // The new presentation is created first and the old one then deleted, so the layout only ever
    // holds the current one.
    delete presentation_;
    presentation_ = presentation;
    layout()->addWidget(presentation_);
}

}  // namespace SettingsKitUI
