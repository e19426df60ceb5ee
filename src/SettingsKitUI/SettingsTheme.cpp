/*
 * Resolves theme colours and builds the three preset themes. A ThemeColor holds either a fixed
 * QColor or a palette role with an opacity; resolve() returns the fixed colour as it is, or reads
 * the role from the given palette and scales its alpha. Each preset is built once in a
 * function-local static and returned by value. Fonts come from the system font database when a
 * QGuiApplication exists and are default QFonts otherwise.
 */
#include "SettingsKitUI/SettingsTheme.h"

#include <QFontDatabase>
#include <QGuiApplication>

namespace SettingsKitUI {

ThemeColor ThemeColor::paletteRole(QPalette::ColorRole role, qreal opacity)
{
    ThemeColor color;
    color.color_ = Role{role, opacity};
    return color;
}

QColor ThemeColor::resolve(const QPalette& palette) const
{
    // Fixed colours skip the opacity step; their alpha was set when they were built.
    if (const auto* fixed = std::get_if<QColor>(&color_))
        return *fixed;
    const Role& role = std::get<Role>(color_);
    // The Active group is read whatever the widget's state, so disabled and inactive widgets get
    // the same colour from a role.
    return withOpacity(palette.color(QPalette::Active, role.role), role.opacity);
}

QColor withOpacity(QColor color, qreal opacity)
{
    // Opacity multiplies the existing alpha rather than replacing it and is clamped to 0..1, e.g.
    // alpha 0.5 with opacity 0.4 gives 0.2, and opacity 1.5 acts as 1.
    color.setAlphaF(static_cast<float>(color.alphaF() * std::clamp<qreal>(opacity, 0.0, 1.0)));
    return color;
}

ThemeColor primaryColor()
{
    return ThemeColor::paletteRole(QPalette::WindowText);
}

ThemeColor secondaryColor()
{
    return ThemeColor::paletteRole(QPalette::WindowText, 0.55);
}

ThemeColor platformAccentColor()
{
    return ThemeColor::paletteRole(QPalette::Highlight);
}

QFont systemFont(int pixelSize, QFont::Weight weight)
{
    // Without a QGuiApplication the font database is not consulted and a default QFont takes its
    // place.
    QFont font = qGuiApp ? QFontDatabase::systemFont(QFontDatabase::GeneralFont) : QFont();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

namespace {

QFont monospacedFont(int pixelSize, QFont::Weight weight)
{
    QFont font = qGuiApp ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QFont();
    // The style hint asks for a monospace fallback if the fixed font is not monospaced.
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

QColor white(qreal opacity) { return QColor::fromRgbF(1, 1, 1, static_cast<float>(opacity)); }
QColor rgb(qreal r, qreal g, qreal b) { return QColor::fromRgbF(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b)); }

}  // namespace

SettingsTheme SettingsTheme::metallic()
{
    // Built on the first call and kept; since qGuiApp is checked only then, a first call before
    // the application exists keeps default fonts for the rest of the process.
    static const SettingsTheme preset{
        .primaryBackground = white(0.05),
        .secondaryBackground = QColor(Qt::transparent),
        .primaryText = white(1.0),
        .secondaryText = white(0.5),
        .accentColor = rgb(0.3, 0.85, 0.4),
        .borderColor = white(0.1),
        .errorColor = rgb(0.9, 0.3, 0.3),
        .titleFont = systemFont(13, QFont::Medium),
        .bodyFont = systemFont(12),
        .captionFont = systemFont(11),
        .monoFont = monospacedFont(13, QFont::Medium),
        .cornerRadius = 6,
        .borderWidth = 1,
        .spacing = 16,
        .padding = 12,
        .animationDuration = 0.2,
        .springResponse = 0.3,
        .springDamping = 0.7,
    };
    return preset;
}

SettingsTheme SettingsTheme::light()
{
    // Its colours resolve through palette roles at draw time, so they follow the widget's palette,
    // while its fonts are fixed at the first call.
    static const SettingsTheme preset{
        .primaryBackground = ThemeColor::paletteRole(QPalette::Base),
        .secondaryBackground = ThemeColor::paletteRole(QPalette::Window),
        .primaryText = primaryColor(),
        .secondaryText = secondaryColor(),
        .accentColor = platformAccentColor(),
        .borderColor = ThemeColor::paletteRole(QPalette::WindowText, 0.1),
        .errorColor = QColor(255, 59, 48),
        .titleFont = systemFont(13, QFont::Medium),
        .bodyFont = systemFont(12),
        .captionFont = systemFont(11),
        .monoFont = monospacedFont(13, QFont::Medium),
        .cornerRadius = 6,
        .borderWidth = 1,
        .spacing = 16,
        .padding = 12,
        .animationDuration = 0.2,
        .springResponse = 0.3,
        .springDamping = 0.7,
    };
    return preset;
}

SettingsTheme SettingsTheme::dark()
{
    // Every colour here is fixed, so this preset ignores the palette.
    static const SettingsTheme preset{
        .primaryBackground = rgb(0.15, 0.15, 0.15),
        .secondaryBackground = rgb(0.1, 0.1, 0.1),
        .primaryText = white(1.0),
        .secondaryText = rgb(0.7, 0.7, 0.7),
        .accentColor = rgb(0, 0.5, 1.0),
        .borderColor = rgb(0.3, 0.3, 0.3),
        .errorColor = rgb(1.0, 0.4, 0.4),
        .titleFont = systemFont(13, QFont::Medium),
        .bodyFont = systemFont(12),
        .captionFont = systemFont(11),
        .monoFont = monospacedFont(13, QFont::Medium),
        .cornerRadius = 8,
        .borderWidth = 1,
        .spacing = 16,
        .padding = 12,
        .animationDuration = 0.25,
        .springResponse = 0.35,
        .springDamping = 0.8,
    };
    return preset;
}

}  // namespace SettingsKitUI
