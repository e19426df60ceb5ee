#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

#include <variant>

namespace SettingsKitUI {

// A colour of a theme: either fixed, or a role of the palette of the widget
// that draws it (with an opacity), so it follows the desktop's light or dark
// colours and its highlight colour at the moment it is drawn.
class ThemeColor {
public:
    ThemeColor(const QColor& fixed = Qt::transparent) : color_(fixed) {}  // NOLINT: implicit
    ThemeColor(Qt::GlobalColor fixed) : color_(QColor(fixed)) {}           // NOLINT: implicit
    static ThemeColor paletteRole(QPalette::ColorRole role, qreal opacity = 1.0);

    QColor resolve(const QPalette& palette) const;
    bool followsPalette() const { return std::holds_alternative<Role>(color_); }

    friend bool operator==(const ThemeColor&, const ThemeColor&) = default;

private:
    struct Role {
        QPalette::ColorRole role;
        qreal opacity;
        friend bool operator==(const Role&, const Role&) = default;
    };
    std::variant<QColor, Role> color_;
};

// `color` with its opacity multiplied by `opacity`.
QColor withOpacity(QColor color, qreal opacity);

// The look of every themed control: seven colours, four fonts, four metrics
// (logical pixels) and three animation values (seconds, and a damping
// fraction). Build one with designated initialisers, in field order, or take
// a preset. Values are stored as given.
struct SettingsTheme {
    ThemeColor primaryBackground;
    ThemeColor secondaryBackground;
    ThemeColor primaryText;
    ThemeColor secondaryText;
    ThemeColor accentColor;
    ThemeColor borderColor;
    ThemeColor errorColor;
    QFont titleFont;
    QFont bodyFont;
    QFont captionFont;
    QFont monoFont;
    qreal cornerRadius = 0;
    qreal borderWidth = 0;
    qreal spacing = 0;
    qreal padding = 0;
    double animationDuration = 0;
    double springResponse = 0;
    double springDamping = 0;

    // White on translucent white, green accent; the default of every control.
    static SettingsTheme metallic();
    // The desktop's own colours (window, base, text and highlight roles).
    static SettingsTheme light();
    // Fixed dark greys with a blue accent.
    static SettingsTheme dark();

    friend bool operator==(const SettingsTheme&, const SettingsTheme&) = default;
};

// The desktop's own colours, for what draws without a settings theme: the
// text colour, a subdued text colour and the highlight (accent) colour.
ThemeColor primaryColor();
ThemeColor secondaryColor();
ThemeColor platformAccentColor();

// The system font at `pixelSize` logical pixels and `weight`.
QFont systemFont(int pixelSize, QFont::Weight weight = QFont::Normal);

}  // namespace SettingsKitUI
