#pragma once

#include "SettingsKitUI/SettingsToggle.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QPalette>

#include <algorithm>
#include <cmath>

// Contrast as the accessibility guidelines (WCAG 2) measure it: between two
// opaque colours, from 1 (the same) to 21 (black on white).
namespace ondral::test {

// What AA asks of text, and of the outline that shows where a control is.
constexpr qreal kTextContrast = 4.5;
constexpr qreal kOutlineContrast = 3.0;

// `top` composited onto the opaque `under`.
inline QColor over(const QColor& under, const QColor& top)
{
    const qreal a = top.alphaF();
    return QColor::fromRgbF(static_cast<float>(top.redF() * a + under.redF() * (1 - a)),
                            static_cast<float>(top.greenF() * a + under.greenF() * (1 - a)),
                            static_cast<float>(top.blueF() * a + under.blueF() * (1 - a)));
}

// The relative luminance of an opaque sRGB colour: 0 for black, 1 for white.
inline qreal relativeLuminance(const QColor& color)
{
    const auto linear = [](qreal c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

inline qreal contrastRatio(const QColor& a, const QColor& b)
{
    const qreal first = relativeLuminance(a);
    const qreal second = relativeLuminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

// The contrast of `label`'s text in `shot`, a picture of `window` that holds
// it: its text colour, translucent or not, over what is painted under the
// label (read at its top-left pixel, above the first line's glyphs).
inline qreal textContrast(const QImage& shot, const QWidget& window, const QLabel& label)
{
    const QColor ground = shot.pixelColor(label.mapTo(&window, QPoint(0, 0)) * shot.devicePixelRatio());
    return contrastRatio(over(ground, label.palette().color(QPalette::WindowText)), ground);
}

// Expects every visible text under `root` to meet kTextContrast in `shot`, a
// picture of `window` that holds it.
inline void expectReadableTexts(const QImage& shot, const QWidget& window, const QWidget& root)
{
    for (const QLabel* label : root.findChildren<QLabel*>()) {
        if (label->isVisible() && !label->text().isEmpty()) {
            EXPECT_GE(textContrast(shot, window, *label), kTextContrast)
                << label->objectName().toStdString() << ": " << label->text().toStdString();
        }
    }
}

// An off switch's outline in `shot`, a picture of `window` that holds
// `toggle`, against the card just above it and the track inside it: read on
// the outline's straight top edge beside the knob (the corners are 16 wide).
struct OutlineContrast {
    qreal againstCard;
    qreal againstTrack;
};

inline OutlineContrast outlineContrast(const QImage& shot, const QWidget& window, const SettingsKitUI::ToggleSwitch& toggle)
{
    const QRectF track = toggle.trackRect();
    const auto pixel = [&](QPointF at) { return shot.pixelColor(toggle.mapTo(&window, at.toPoint())); };
    const QColor outline = pixel({track.center().x() + 3, track.top()});
    return {contrastRatio(outline, pixel({track.center().x() + 3, track.top() - 2})),
            contrastRatio(outline, pixel({track.right() - 8, track.center().y()}))};
}

}  // namespace ondral::test
