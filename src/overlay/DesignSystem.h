#pragma once

#include <QColor>
#include <QFont>
#include <QGradientStops>
#include <QLinearGradient>
#include <QRectF>

#include <optional>

namespace SettingsKitUI {
struct SettingsTheme;
}

// The application's shared style values: fonts, colours, one gradient and
// shadows, read by the views of the overlay, the settings window, onboarding,
// vocabulary and presets. Each token is made once, on its first read, and
// never changes; sizes are logical pixels.
namespace ondral::DesignSystem {

namespace Fonts {
// The application's font family at a pixel size and weight.
QFont systemFont(qreal pixelSize, QFont::Weight weight = QFont::Normal);
// The same with no weight of its own: it takes whatever weight the font it
// is resolved against has (the regular one, unless a widget says otherwise).
QFont systemFont(qreal pixelSize, std::nullopt_t);
// The same at a fixed width (the monospaced design of the system font).
QFont monospacedSystemFont(qreal pixelSize, QFont::Weight weight = QFont::Normal);

const QFont& medium11();
const QFont& regular12();
const QFont& medium14();
const QFont& semibold14();
const QFont& semibold16();
}  // namespace Fonts

namespace Colors {
// The desktop's text colour and accent (selection) colour; read from the
// application palette each time, so they follow a change of theme.
QColor primary();
QColor accent();
QColor accent10();
QColor accent20();

const QColor& white();
const QColor& white70();
const QColor& white50();
const QColor& white90();
const QColor& white02();
const QColor& white05();
const QColor& white10();
// Two tokens of one value: the pressed fill of the primary button, and the
// border of buttons, cards and the heads-up view.
const QColor& white15a();
const QColor& white15b();
const QColor& white08();
const QColor& blueGlow();
}  // namespace Colors

// The desktop's named signal colours in their dark-surface variants (every
// surface that uses them is dark): success, failure, warning, information,
// the processing waveform and the warning sign, and the tiles of the presets.
namespace SystemColors {
QColor green();
QColor red();
QColor orange();
QColor blue();
QColor yellow();
QColor gray();
QColor purple();
}  // namespace SystemColors

// A linear gradient from the top edge's centre to the bottom edge's centre.
struct VerticalGradient {
    QGradientStops stops;
    QLinearGradient over(const QRectF& rect) const;
    friend bool operator==(const VerticalGradient&, const VerticalGradient&) = default;
};

namespace Gradients {
const VerticalGradient& blue();
}  // namespace Gradients

// One drop shadow: colour, blur radius and offset (y grows downwards).
struct Shadow {
    QColor color;
    qreal radius = 0;
    qreal x = 0;
    qreal y = 0;
    friend bool operator==(const Shadow&, const Shadow&) = default;
};

namespace Shadows {
const Shadow& large();
const Shadow& medium();
const Shadow& blueGlow();
const Shadow& small();
}  // namespace Shadows

// The look the settings window hands to the settings UI library: white text
// on faint dark fills, the gradient's blue as accent, 6-pixel corners.
const SettingsKitUI::SettingsTheme& settingsTheme();

}  // namespace ondral::DesignSystem
