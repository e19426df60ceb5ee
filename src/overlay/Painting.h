#pragma once

#include "overlay/DesignSystem.h"

#include <QEasingCurve>
#include <QPainterPath>
#include <QStringList>

class QPainter;

// Painting helpers shared by the overlay's custom-painted views.
namespace ondral::overlay {

// Paints `shadow` under `shape` (in the painter's coordinates): the shape's
// silhouette in the shadow's colour, blurred by its radius and moved by its
// offset. Sharp at the painter's device pixel ratio.
void paintShadow(QPainter& painter, const QPainterPath& shape, const DesignSystem::Shadow& shadow);

// A rounded rectangle; `radius` is clamped to half the shorter side, so a
// radius of half the height gives a capsule.
QPainterPath roundedRect(const QRectF& rect, qreal radius);
QPainterPath capsule(const QRectF& rect);

// Strokes the outline of the rounded rectangle (rect, radius) with a line of
// `width` that lies wholly inside it, so the border never grows the shape.
void strokeInside(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color, qreal width);

// A warning on one line within `line`: the yellow warning sign (12 pixels)
// and 8 pixels after it `text` in `font` and `color`, elided to the room left.
void paintWarningLine(QPainter& painter, const QRectF& line, const QString& text, const QFont& font,
                      const QColor& color);

// `text` with its white space simplified (a no-break space kept), broken
// into lines of at most `width` at word boundaries (a longer word where it
// overflows); at most `maxLines` of them (at least one), the last elided when
// the text goes on.
QStringList wrappedLines(const QString& text, const QFont& font, qreal width, int maxLines);

// A warning over the block `box`: the yellow warning sign beside the first
// line of `text`, wrapped at word boundaries and centred vertically; only a
// text taller than the block is elided, on its last line.
void paintWarningText(QPainter& painter, const QRectF& box, const QString& text, const QFont& font,
                      const QColor& color);
// The lines of `text` that paintWarningText() draws in `box`.
QStringList warningTextLines(const QRectF& box, const QString& text, const QFont& font);

// The frame of the settings pages' text fields and example cards: a rounded
// rectangle (radius 8) of white at 0.1 with a 1-pixel line of white at 0.08
// inside its edge.
void paintFieldFrame(QPainter& painter, const QRectF& rect);

// The timing curves of the views' animations.
QEasingCurve easeOut();
QEasingCurve easeInOut();

}  // namespace ondral::overlay
