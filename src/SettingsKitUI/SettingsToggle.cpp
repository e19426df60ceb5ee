#include "SettingsKitUI/SettingsToggle.h"

#include "SettingsKitUI/Environment.h"
#include "SettingsKitUI/Motion.h"

#include <QLinearGradient>
#include <QPainter>

namespace SettingsKitUI {

namespace {

constexpr QSizeF kTrack{44, 24};
constexpr qreal kTrackRadius = 16;
constexpr qreal kKnob = 20;
constexpr qreal kKnobTravel = 10;  // either side of the centre
constexpr int kFocusMargin = 3;
constexpr qreal kFocusGap = 1;  // the ring's 2 take the rest of the margin
// The theme's border is made for the edges of cards and is too faint to show
// where an off switch lies; off, the outline takes the subdued text colour at
// this strength instead (3:1 against the card in every preset), and it hands
// over to the border as the switch turns on and its accent track shows it.
constexpr qreal kOffOutlineOpacity = 0.8;
// A disabled switch is drawn faded, as Qt's own controls are.
constexpr qreal kDisabledOpacity = 0.45;

QColor white(qreal opacity) { return QColor::fromRgbF(1, 1, 1, static_cast<float>(opacity)); }

// What the two styles paint with.
struct ToggleLook {
    QColor on, off, knob;
    QBrush border;
    qreal borderWidth;
};

}  // namespace

ToggleSwitch::ToggleSwitch(Binding<bool> isOn, QWidget* parent)
    : PaintedButton(parent), isOn_(std::move(isOn)), knob_(new AnimatedValue(0, this))
{
    setObjectName(QStringLiteral("ToggleSwitch"));
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(knob_, &AnimatedValue::changed, this, qOverload<>(&QWidget::update));
    isOn_.observe(this, [this] { refresh(); });
    refresh();
}

void ToggleSwitch::setToggleStyle(const ToggleStyle& style)
{
    style_ = style;
    update();
}

QSize ToggleSwitch::sizeHint() const
{
    return (kTrack + QSizeF(2 * kFocusMargin, 2 * kFocusMargin)).toSize();
}

QRectF ToggleSwitch::trackRect() const
{
    return {QPointF((width() - kTrack.width()) / 2, (height() - kTrack.height()) / 2), kTrack};
}

QRectF ToggleSwitch::knobRect() const
{
    const QPointF centre = trackRect().center() + QPointF(-kKnobTravel + 2 * kKnobTravel * knob_->value(), 0);
    return {centre - QPointF(kKnob / 2, kKnob / 2), QSizeF(kKnob, kKnob)};
}

qreal ToggleSwitch::knobPosition() const
{
    return knob_->value();
}

Motion ToggleSwitch::knobMotion() const
{
    return knob_->lastMotion();
}

void ToggleSwitch::refresh()
{
    const bool on = isOn_.value();
    if (isChecked() != on)
        setChecked(on);
    if (knob_->target() != (on ? 1 : 0))
        knob_->jumpTo(on ? 1 : 0);
}

void ToggleSwitch::nextCheckState()
{
    const bool next = !isOn_.value();
    if (std::holds_alternative<MetallicToggleStyle>(style_)) {
        knob_->moveTo(next ? 1 : 0, Motion::spring(0.2, 0.7));
    } else {
        const SettingsTheme theme = settingsTheme(*this);
        knob_->moveTo(next ? 1 : 0, Motion::spring(theme.springResponse, theme.springDamping));
    }
    isOn_.setValue(next);
    refresh();
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    const qreal t = knob_->value();
    const QRectF track = trackRect();
    ToggleLook look;
    if (const auto* metallic = std::get_if<MetallicToggleStyle>(&style_)) {
        QLinearGradient gradient(track.topLeft(), track.bottomLeft());
        gradient.setColorAt(0, white(0.15 + 0.05 * std::clamp<qreal>(t, 0, 1)));
        gradient.setColorAt(1, white(0.1));
        look = {metallic->toggleOnColor, white(0.1), Qt::white, QBrush(gradient), 1};
    } else {
        const SettingsTheme theme = settingsTheme(*this);
        const QPalette& pal = palette();
        const QColor offOutline = withOpacity(theme.secondaryText.resolve(pal), kOffOutlineOpacity);
        look = {theme.accentColor.resolve(pal), theme.primaryBackground.resolve(pal), theme.primaryText.resolve(pal),
                QBrush(mix(offOutline, theme.borderColor.resolve(pal), t)), theme.borderWidth};
    }

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        p.setOpacity(kDisabledOpacity);
    p.setPen(Qt::NoPen);
    p.setBrush(mix(look.off, look.on, t));
    p.drawRoundedRect(track, kTrackRadius, kTrackRadius);

    const QRectF knob = knobRect();
    p.setBrush(QColor::fromRgbF(0, 0, 0, 0.08f));
    p.drawEllipse(knob.translated(0, 1).adjusted(-0.5, -0.5, 0.5, 0.5));
    p.setBrush(QColor::fromRgbF(0, 0, 0, 0.15f));
    p.drawEllipse(knob.translated(0, 1));
    p.setBrush(look.knob);
    p.drawEllipse(knob);

    // The track's radius exceeds half its height; the border follows the same shape.
    strokeInside(p, track, kTrackRadius, QPen(look.border, look.borderWidth));
    // A gap of the ground underneath keeps the ring apart from a track in the same accent.
    if (showsFocusRing())
        paintFocusRing(p, track.adjusted(-kFocusGap, -kFocusGap, kFocusGap, kFocusGap), track.height() / 2 + kFocusGap,
                       settingsTheme(*this).accentColor.resolve(palette()));
}

SettingsToggle::SettingsToggle(const QString& title, const std::optional<QString>& description, Binding<bool> isOn,
                               QWidget* parent)
    : SettingsRow(title, description, new ToggleSwitch(std::move(isOn)), parent)
{
    setObjectName(QStringLiteral("SettingsToggle"));
}

ToggleSwitch* SettingsToggle::toggleSwitch() const
{
    return static_cast<ToggleSwitch*>(content());
}

}  // namespace SettingsKitUI
