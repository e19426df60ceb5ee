/*
 * Paints the overlay's dark background: a solid fill of the shape without an outline, then a
 * translucent HUD tint over it. The widget paints this over its whole rectangle and lets mouse
 * events through.
 */
#include "overlay/TranscriptionBackgroundView.h"

#include "overlay/VisualEffectView.h"

#include <QPainter>
#include <QPainterPath>

namespace ondral {

namespace overlay {

void paintTranscriptionBackground(QPainter& painter, const QPainterPath& shape)
{
    // Save and restore keep this pass's pen, brush and hint from carrying into the tint pass.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(0.06f, 0.07f, 0.09f));
    painter.drawPath(shape);
    painter.restore();
    paintVisualEffect(painter, shape, VisualEffectMaterial::HudWindow, VisualEffectBlendingMode::BehindWindow, 0.15);
}

}  // namespace overlay

TranscriptionBackgroundView::TranscriptionBackgroundView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("transcriptionBackground"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TranscriptionBackgroundView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QPainterPath shape;
    shape.addRect(rect());
    overlay::paintTranscriptionBackground(painter, shape);
}

}  // namespace ondral
