/*
 * Draws the compact-style overlay's pill from a PillTranscriptionModel, and gives the area to a
 * CompactTranscriptionView while the model's content is Compact. The model's expandedChanged
 * signal moves an animated expansion value toward 1 or 0, with a motion chosen by motionOf. Each
 * step of that value recomputes pillRect, re-declares the panel's content shape and repaints. The
 * model's changed signal runs sync, which creates or retires the compact view. Pointer enter and
 * leave set the model's hover flag, a press and release both on the expanded pill start a
 * recording, and hiding the widget calls the model's disappear.
 */
#include "overlay/PillTranscriptionView.h"

#include "SettingsKitUI/Motion.h"
#include "overlay/CompactTranscriptionView.h"
#include "overlay/DesignSystem.h"
#include "overlay/FloatingPanel.h"
#include "overlay/Painting.h"
#include "overlay/VisualEffectView.h"
#include "platform/SymbolIcons.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace ondral {

namespace {

constexpr qreal kCollapsedSymbol = 8;
constexpr qreal kExpandedSymbol = 11;
constexpr qreal kExpandedInsetH = 16;
constexpr qreal kExpandedInsetV = 8;
constexpr qreal kExpandedSpacing = 8;
constexpr qreal kHoverScale = 1.05;
constexpr qreal kOutlineWidth = 0.5;

QFont startFont()
{
    return DesignSystem::Fonts::systemFont(11, QFont::Medium);
}

// Linear blend: t = 0 gives from and t = 1 gives to, so blending 8 to 11 at t = 0.5 gives 9.5; a t
// outside 0 to 1 extrapolates.
qreal mix(qreal from, qreal to, qreal t)
{
    return from + (to - from) * t;
}

// Immediate falls out of the switch to no motion, so after a click the expansion jumps to its end
// at once.
SettingsKitUI::Motion motionOf(PillTranscriptionModel::Motion motion)
{
    switch (motion) {
    case PillTranscriptionModel::Motion::Hover:
        return SettingsKitUI::Motion::spring(0.18, 0.82);
    case PillTranscriptionModel::Motion::StateChange:
        return SettingsKitUI::Motion::spring(0.2, 0.8);
    case PillTranscriptionModel::Motion::Immediate:
        break;
    }
    return SettingsKitUI::Motion::none();
}

}  // namespace

PillTranscriptionView::PillTranscriptionView(const OverlayEnvironment& environment, QWidget* parent)
    : QWidget(parent), environment_(environment), model_(environment)
{
    setObjectName(QStringLiteral("pillTranscriptionView"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_Hover);
    setAccessibleName(kStartText);

    // The expansion starts at 0, the collapsed pill. Each change re-declares the hit shape as well
    // as repainting, so the panel's shape follows the pill while it grows.
    expansion_ = new SettingsKitUI::AnimatedValue(0, this);
    connect(expansion_, &SettingsKitUI::AnimatedValue::changed, this, [this] {
        declareShape();
        update();
    });
    connect(&model_, &PillTranscriptionModel::expandedChanged, this,
            [this](bool expanded, PillTranscriptionModel::Motion motion) {
                expansion_->moveTo(expanded ? 1 : 0, motionOf(motion));
            });
    connect(&model_, &PillTranscriptionModel::changed, this, &PillTranscriptionView::sync);
    resize(kAreaSize);
    sync();
}

PillTranscriptionView::~PillTranscriptionView() = default;

qreal PillTranscriptionView::expansion() const
{
    return expansion_->value();
}

QSizeF PillTranscriptionView::expandedSize() const
{
    const QFontMetricsF metrics(startFont());
    // The width is both insets, the microphone, the gap and the text: a text advance of 87.4 gives
    // 32 + 11 + 8 + 88 = 139. The height is both vertical insets plus the taller of the symbol and
    // the text line.
    return {2 * kExpandedInsetH + kExpandedSymbol + kExpandedSpacing + std::ceil(metrics.horizontalAdvance(kStartText)),
            2 * kExpandedInsetV + std::max(kExpandedSymbol, std::ceil(metrics.height()))};
}

QRectF PillTranscriptionView::pillRect() const
{
    if (compact_)
        return {};
    const qreal t = expansion_->value();
    const QSizeF expanded = expandedSize();
    // The hover enlargement fades out as the pill expands. At t = 0 and not hovered, the pill is
    // 80 x 24 at left 130, top 30 in the 340 x 84 area; hovered, it is 84 x 25.2 at left 128, top
    // 29.4; at t = 1 the scale is 1 either way. Only the scale uses the clamped t, so a t past 1
    // makes the pill larger than its expanded size.
    const qreal scale = mix(model_.isHovered() ? kHoverScale : 1.0, 1.0, std::clamp(t, 0.0, 1.0));
    const QSizeF size(mix(kCollapsedSize.width(), expanded.width(), t) * scale,
                      mix(kCollapsedSize.height(), expanded.height(), t) * scale);
    return QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

bool PillTranscriptionView::isOnPill(const QPointF& position) const
{
    return overlay::capsule(pillRect()).contains(position);
}

void PillTranscriptionView::sync()
{
    // Only Compact content brings in the compact view; Collapsed and Expanded both paint the pill
    // here.
    const bool recording = model_.content() == PillTranscriptionModel::Content::Compact;
    if (recording && !compact_) {
        compact_ = new CompactTranscriptionView(environment_, this);
        compact_->setGeometry(QRect(QPoint((width() - compact_->width()) / 2, (height() - compact_->height()) / 2),
                                    compact_->size()));
        compact_->show();
    } else if (!recording && compact_) {
        // Its own handlers still see the change that ends it (a failure may
        // call for the permission alert); it goes on the next turn.
        CompactTranscriptionView* leaving = compact_;
        compact_ = nullptr;
        leaving->hide();
        leaving->deleteLater();
    }
    declareShape();
    setAccessibleDescription(model_.isExpanded() ? kStartText : QString());
    update();
}

void PillTranscriptionView::declareShape()
{
    if (compact_)
        return;  // the compact view declares its own
    FloatingPanel::declareContentShape(*this, overlay::capsule(pillRect()));
}

void PillTranscriptionView::paintEvent(QPaintEvent*)
{
    if (compact_)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const qreal t = expansion_->value();
    const qreal shown = std::clamp(t, 0.0, 1.0);
    const bool hovered = model_.isHovered();
    const QRectF pill = pillRect();
    const QPainterPath shape = overlay::capsule(pill);

    if (FloatingPanel::canPaintTranslucent(this))
        overlay::paintShadow(painter, shape,
                             hovered || shown > 0.5 ? DesignSystem::Shadows::medium() : DesignSystem::Shadows::small());
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(0.06f, 0.07f, 0.09f, 0.9f));
    painter.drawPath(shape);
    overlay::paintVisualEffect(painter, shape, VisualEffectMaterial::HudWindow, VisualEffectBlendingMode::BehindWindow,
                               0.1);
    // A white wash brightens the fill. It is 0 at rest, and then it is not drawn; 0.04 when
    // hovered and collapsed; 0.06 when hovered and half expanded; 0.08 when fully expanded.
    const qreal wash = mix(hovered ? 0.04 : 0.0, 0.08, shown);
    if (wash > 0) {
        painter.setBrush(QColor::fromRgbF(1, 1, 1, static_cast<float>(wash)));
        painter.drawPath(shape);
    }
    if (shown > 0) {
        // The hairline outline fades in with the expansion and reaches alpha 0.12 when fully
        // expanded.
        painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, static_cast<float>(0.12 * shown)), kOutlineWidth, Qt::SolidLine,
                            Qt::FlatCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(shape);
    }

    // The microphone moves from the centre to the start of the row; the text fades in beside it.
    const qreal symbol = mix(kCollapsedSymbol, kExpandedSymbol, shown);
    // When fully expanded, the microphone's centre is 16 + 5.5 from the pill's left edge: the
    // inset plus half the expanded symbol.
    const qreal expandedX = pill.left() + kExpandedInsetH + kExpandedSymbol / 2;
    const QPointF symbolCentre(mix(pill.center().x(), expandedX, shown), pill.center().y());
    const qreal symbolAlpha = mix(hovered ? 0.9 : 0.7, 0.9, shown);
    platform::SymbolIcons::paint(painter, QRectF(symbolCentre - QPointF(symbol / 2, symbol / 2), QSizeF(symbol, symbol)),
                                 QStringLiteral("mic.fill"), QColor::fromRgbF(1, 1, 1, static_cast<float>(symbolAlpha)));
    if (shown > 0) {
        painter.save();
        // The clip keeps the text inside the capsule while the pill is still narrower than the
        // label, and the text box's width never goes below 0.
        painter.setClipPath(shape);
        painter.setOpacity(shown);
        painter.setFont(startFont());
        painter.setPen(QColor::fromRgbF(1, 1, 1, 0.9f));
        const qreal textLeft = expandedX + kExpandedSymbol / 2 + kExpandedSpacing;
        painter.drawText(QRectF(textLeft, pill.top(), std::max<qreal>(0, pill.right() - textLeft), pill.height()),
                         Qt::AlignVCenter | Qt::AlignLeft, kStartText);
        painter.restore();
    }
}

void PillTranscriptionView::enterEvent(QEnterEvent* event)
{
    model_.setHovered(true);
    QWidget::enterEvent(event);
}

void PillTranscriptionView::leaveEvent(QEvent* event)
{
    model_.setHovered(false);
    QWidget::leaveEvent(event);
}

void PillTranscriptionView::mousePressEvent(QMouseEvent* event)
{
    // A press counts as the start of a click only with the left button, on the expanded pill, and
    // inside its capsule rather than its bounding rectangle.
    pressedOnPill_ = event->button() == Qt::LeftButton && model_.content() == PillTranscriptionModel::Content::Expanded &&
                     isOnPill(event->position());
    if (!pressedOnPill_)
        return event->ignore();  // the panel moves on a drag from anywhere else
    event->accept();
}

void PillTranscriptionView::mouseReleaseEvent(QMouseEvent* event)
{
    // Both the press and the release must land on the pill. The flag is cleared on every release,
    // so a later release without a press on the pill does nothing.
    const bool click = pressedOnPill_ && event->button() == Qt::LeftButton && isOnPill(event->position());
    pressedOnPill_ = false;
    if (!click)
        return event->ignore();
    event->accept();
    // The content is checked again because it may have changed between the press and the release.
    if (model_.content() == PillTranscriptionModel::Content::Expanded)
        model_.startRecording();
}

void PillTranscriptionView::resizeEvent(QResizeEvent* event)
{
    if (compact_)
        compact_->move((width() - compact_->width()) / 2, (height() - compact_->height()) / 2);
    declareShape();
    QWidget::resizeEvent(event);
}

void PillTranscriptionView::hideEvent(QHideEvent* event)
{
    // Tells the model the view is gone, so nothing the model scheduled runs any more.
    model_.disappear();
    QWidget::hideEvent(event);
}

}  // namespace ondral
