/*
 * Answers false for every name and draws nothing, whatever rect, name or colour is passed.
 */
#include "overlay/Symbols.h"

#include <QColor>
#include <QPainter>
#include <QRectF>

namespace ondral::overlay {

bool hasSymbol(const QString&)
{
    return false;
}

void paintSymbol(QPainter&, const QRectF&, const QString&, const QColor&)
{
}

}  // namespace ondral::overlay
