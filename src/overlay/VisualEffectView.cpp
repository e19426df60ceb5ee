/*
 * Paints the HUD material as a translucent tint over a shape. The blending mode picks the colour,
 * and the layer opacity scales its alpha. The widget keeps material, mode and opacity, and
 * repaints only when a setter actually changes one of them. It paints the tint over its whole
 * rectangle and lets mouse events through.
 */
#include "overlay/VisualEffectView.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace ondral {

namespace overlay {

void paintVisualEffect(QPainter& painter, const QPainterPath& shape, VisualEffectMaterial material,
                       VisualEffectBlendingMode blendingMode, qreal layerOpacity)
{
    Q_UNUSED(material);  // the one material there is: a dark HUD surface
    // Within a window the material lies over the window's own content, which
    // is dark already; behind a window it stands in for a blurred desktop.
    QColor tint = blendingMode == VisualEffectBlendingMode::WithinWindow ? QColor::fromRgbF(0.10f, 0.10f, 0.12f, 0.75f)
                                                                        : QColor::fromRgbF(0.17f, 0.17f, 0.19f, 0.85f);
    // Opacity is clamped first, so a behind-window tint at 0.15 gets alpha 0.85 x 0.15 = 0.1275,
    // and any opacity above 1 keeps 0.85.
    tint.setAlphaF(tint.alphaF() * static_cast<float>(std::clamp(layerOpacity, 0.0, 1.0)));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    painter.drawPath(shape);
    painter.restore();
}

}  // namespace overlay

VisualEffectView::VisualEffectView(VisualEffectMaterial material, VisualEffectBlendingMode blendingMode, QWidget* parent)
    : QWidget(parent), material_(material), blendingMode_(blendingMode)
{
    setObjectName(QStringLiteral("visualEffect"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void VisualEffectView::setMaterial(VisualEffectMaterial material)
{
    if (material_ != material) {
        material_ = material;
        update();
    }
}

void VisualEffectView::setBlendingMode(VisualEffectBlendingMode blendingMode)
{
    if (blendingMode_ != blendingMode) {
        blendingMode_ = blendingMode;
        update();
    }
}

void VisualEffectView::setLayerOpacity(qreal opacity)
{
    // Clamping before the comparison means out-of-range values such as 2 and then 3 both store 1
    // and repaint only once.
    opacity = std::clamp(opacity, 0.0, 1.0);
    if (layerOpacity_ != opacity) {
        layerOpacity_ = opacity;
        update();
    }
}

void VisualEffectView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QPainterPath shape;
    shape.addRect(rect());
    overlay::paintVisualEffect(painter, shape, material_, blendingMode_, layerOpacity_);
}

}  // namespace ondral
