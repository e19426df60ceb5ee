#pragma once

#include <QString>

class QColor;
class QPainter;
class QRectF;

// The overlay's access to the application's symbol set.
namespace ondral::overlay {

// Whether `name` is a symbol the application can draw.
bool hasSymbol(const QString& name);
// Draws symbol `name` tinted with `color`, fitted into `rect`; nothing for an unknown name.
void paintSymbol(QPainter& painter, const QRectF& rect, const QString& name, const QColor& color);

}  // namespace ondral::overlay
