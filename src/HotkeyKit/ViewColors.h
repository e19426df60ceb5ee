#pragma once

#include <QColor>
#include <QPalette>

namespace HotkeyKit {

// The desktop's colours the library's views draw with.
// The accent (highlight) colour.
inline QColor accentColor(const QPalette& palette)
{
    return palette.color(QPalette::Highlight);
}

// Subdued text: the text colour at half opacity.
inline QColor secondaryColor(const QPalette& palette, qreal opacity = 0.5)
{
    QColor color = palette.color(QPalette::WindowText);
    color.setAlphaF(color.alphaF() * static_cast<float>(opacity));
    return color;
}

// The background of a control's field.
inline QColor controlBackgroundColor(const QPalette& palette)
{
    return palette.color(QPalette::Base);
}

}  // namespace HotkeyKit
