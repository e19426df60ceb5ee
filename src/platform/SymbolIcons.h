#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>

class QPainter;

namespace ondral::platform {

// The symbols the views name ("checkmark", "chevron.down", "mic.fill", ...),
// drawn as monochrome icons in the colour the caller asks for.
//
// One table maps each name to a recipe: a symbolic SVG embedded in the build,
// a shape drawn here, or a few of them composed (a badge, a mark cut out of a
// disc). Nothing depends on the desktop's icon theme. An unknown name draws a
// visible placeholder (a framed question mark) and is logged once.
//
// Every icon is rendered at the device pixels it is shown with, so it stays
// sharp at any device pixel ratio. Use from the GUI thread only.
class SymbolIcons {
public:
    // Whether the table knows the name.
    static bool has(const QString& name);
    // Every name of the table, sorted.
    static QStringList names();

    // An icon of any size in `color`; in the disabled mode the colour is faded.
    static QIcon icon(const QString& name, const QColor& color);
    // A pixmap of `size` logical pixels at `devicePixelRatio`.
    static QPixmap pixmap(const QString& name, const QSize& size, const QColor& color, qreal devicePixelRatio);
    // The symbol in device pixels: a square of the shorter side, centred.
    static QImage image(const QString& name, const QSize& pixelSize, const QColor& color);
    // Draws the symbol into `rect` (logical pixels, the painter's transform
    // applies) at the painter's device pixel ratio.
    static void paint(QPainter& painter, const QRectF& rect, const QString& name, const QColor& color);
};

}  // namespace ondral::platform
