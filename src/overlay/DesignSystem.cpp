/*
 * Supplies the application's style values as functions: fonts, colour tokens, a vertical gradient,
 * drop shadows and the theme handed to the settings library. Most tokens sit in function-local
 * statics, so each is built on its first call and the same reference is returned after that. The
 * palette colours and the signal colours are instead made anew on every call. Fonts start from the
 * application font or the system's fixed font, so a token made after the application font is set
 * takes that family.
 */
#include "overlay/DesignSystem.h"

#include "SettingsKitUI/SettingsTheme.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPalette>

namespace ondral::DesignSystem {

namespace Fonts {

// Starting from the application font keeps its family and other attributes. qRound is needed
// because QFont pixel sizes are whole numbers, so 11.5 becomes 12.
QFont systemFont(qreal pixelSize, QFont::Weight weight)
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(qRound(pixelSize));
    font.setWeight(weight);
    return font;
}

QFont systemFont(qreal pixelSize, std::nullopt_t)
{
    // A fresh font resolves only what is set on it: the family and the size.
    QFont font;
    font.setFamilies(QGuiApplication::font().families());
    font.setPixelSize(qRound(pixelSize));
    return font;
}

QFont monospacedSystemFont(qreal pixelSize, QFont::Weight weight)
{
    // The family comes from the font database's fixed-width system font, not the application font;
    // only the size and weight are set on it.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(qRound(pixelSize));
    font.setWeight(weight);
    return font;
}

const QFont& medium11()
{
    // The static is built once, from the application font as it is at the first call. A later
    // change of the application font does not reach this or any other cached font token.
    static const QFont font = systemFont(11, QFont::Medium);
    return font;
}

const QFont& regular12()
{
    static const QFont font = systemFont(12, QFont::Normal);
    return font;
}

const QFont& medium14()
{
    static const QFont font = systemFont(14, QFont::Medium);
    return font;
}

const QFont& semibold14()
{
    static const QFont font = systemFont(14, QFont::DemiBold);
    return font;
}

const QFont& semibold16()
{
    static const QFont font = systemFont(16, QFont::DemiBold);
    return font;
}

}  // namespace Fonts

namespace Colors {

namespace {

QColor withAlpha(QColor color, qreal alpha)
{
    // This multiplies the colour's own alpha rather than replacing it. An opaque accent at 0.1
    // ends with alpha 0.1, and an accent whose alpha is already 0.5 ends with 0.05.
    color.setAlphaF(static_cast<float>(alpha * color.alphaF()));
    return color;
}

QColor whiteAt(qreal alpha)
{
    return QColor::fromRgbF(1, 1, 1, static_cast<float>(alpha));
}

}  // namespace

QColor primary()
{
    // The palette is read again on every call and never cached, which is why these return values
    // rather than references.
    return QGuiApplication::palette().color(QPalette::WindowText);
}

QColor accent()
{
    return QGuiApplication::palette().color(QPalette::Highlight);
}

QColor accent10()
{
    return withAlpha(accent(), 0.1);
}

QColor accent20()
{
    return withAlpha(accent(), 0.2);
}

// Each use defines a function returning a reference to a white colour cached on first call. For
// example, white70 gives RGB 1, 1, 1 with alpha 0.7.
#define ONDRAL_WHITE_TOKEN(name, alpha)      \
    const QColor& name()                     \
    {                                        \
        static const QColor color = whiteAt(alpha); \
        return color;                        \
    }

ONDRAL_WHITE_TOKEN(white, 1.0)
ONDRAL_WHITE_TOKEN(white70, 0.7)
ONDRAL_WHITE_TOKEN(white50, 0.5)
ONDRAL_WHITE_TOKEN(white90, 0.9)
ONDRAL_WHITE_TOKEN(white02, 0.02)
ONDRAL_WHITE_TOKEN(white05, 0.05)
ONDRAL_WHITE_TOKEN(white10, 0.1)
ONDRAL_WHITE_TOKEN(white15a, 0.15)
ONDRAL_WHITE_TOKEN(white15b, 0.15)
ONDRAL_WHITE_TOKEN(white08, 0.08)

#undef ONDRAL_WHITE_TOKEN

const QColor& blueGlow()
{
    // The glow shadow in Shadows reuses this colour.
    static const QColor color = QColor::fromRgbF(0.0f, 0.3f, 0.8f, 0.3f);
    return color;
}

}  // namespace Colors

namespace SystemColors {

// These are fixed values built on every call, independent of the palette.
QColor green() { return QColor(48, 209, 88); }
QColor red() { return QColor(255, 69, 58); }
QColor orange() { return QColor(255, 159, 10); }
QColor blue() { return QColor(10, 132, 255); }
QColor yellow() { return QColor(255, 214, 10); }
QColor gray() { return QColor(152, 152, 157); }
QColor purple() { return QColor(191, 90, 242); }

}  // namespace SystemColors

QLinearGradient VerticalGradient::over(const QRectF& rect) const
{
    // Both ends share the centre's x, so the colour changes only along y: stop 0 lands on the top
    // edge and stop 1 on the bottom. The result is in the rectangle's own coordinates, so each
    // rectangle needs its own call.
    QLinearGradient gradient(QPointF(rect.center().x(), rect.top()), QPointF(rect.center().x(), rect.bottom()));
    gradient.setStops(stops);
    return gradient;
}

namespace Gradients {

const VerticalGradient& blue()
{
    // The top stop is the same blue the settings theme uses as its accent.
    static const VerticalGradient gradient{
        {{0.0, QColor::fromRgbF(0.0f, 0.478f, 1.0f)}, {1.0, QColor::fromRgbF(0.0f, 0.3f, 0.8f)}}};
    return gradient;
}

}  // namespace Gradients

namespace Shadows {

const Shadow& large()
{
    // Fields in order are colour, blur radius, x offset and y offset: a 24-pixel blur shifted 12
    // pixels down.
    static const Shadow shadow{QColor::fromRgbF(0, 0, 0, 0.4f), 24, 0, 12};
    return shadow;
}

const Shadow& medium()
{
    static const Shadow shadow{QColor::fromRgbF(0, 0, 0, 0.2f), 8, 0, 4};
    return shadow;
}

const Shadow& blueGlow()
{
    // Taking the colour through Colors::blueGlow() is safe at any time, because that static is
    // built on its own first call.
    static const Shadow shadow{Colors::blueGlow(), 4, 0, 2};
    return shadow;
}

const Shadow& small()
{
    static const Shadow shadow{QColor::fromRgbF(0, 0, 0, 0.2f), 4, 0, 2};
    return shadow;
}

}  // namespace Shadows

// Built on the first call. Its fonts therefore reflect the application font at that moment, and
// the designated initialisers must follow SettingsTheme's field order.
const SettingsKitUI::SettingsTheme& settingsTheme()
{
    // Colours of its own, from the same bases as the colour tokens.
    static const SettingsKitUI::SettingsTheme theme{
        .primaryBackground = QColor::fromRgbF(0, 0, 0, 0.1f),
        .secondaryBackground = QColor(Qt::transparent),
        .primaryText = QColor(Qt::white),
        .secondaryText = QColor::fromRgbF(1, 1, 1, 0.5f),
        .accentColor = QColor::fromRgbF(0.0f, 0.478f, 1.0f),
        .borderColor = QColor::fromRgbF(1, 1, 1, 0.1f),
        .errorColor = QColor::fromRgbF(0.9f, 0.3f, 0.3f),
        .titleFont = Fonts::systemFont(13, QFont::Medium),
        .bodyFont = Fonts::systemFont(12, std::nullopt),
        .captionFont = Fonts::systemFont(11, std::nullopt),
        .monoFont = Fonts::monospacedSystemFont(13, QFont::Medium),
        .cornerRadius = 6,
        .borderWidth = 1,
        .spacing = 16,
        .padding = 12,
        .animationDuration = 0.2,
        .springResponse = 0.3,
        .springDamping = 0.7,
    };
    return theme;
}

}  // namespace ondral::DesignSystem
