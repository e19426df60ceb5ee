/*
 * Maps each ThemeType case to its name and preset, and keeps one current theme that
 * ThemeManagerModifier carries into a widget's environment. fromRawValue finds a case by comparing
 * the input with rawValue of each case in allCases order, so the names are spelled out only in
 * rawValue. setTheme and setThemeType both end in setCurrentTheme, which stores the theme and
 * emits currentThemeChanged. Each modifier listens for that signal and writes the new theme into
 * its scope.
 */
#include "SettingsKitUI/ThemeManager.h"

#include "SettingsKitUI/Environment.h"

#include <QWidget>

namespace SettingsKitUI {

namespace themeType {

QList<ThemeType> allCases()
{
    return {ThemeType::metallic, ThemeType::light, ThemeType::dark};
}

QString rawValue(ThemeType type)
{
    switch (type) {
    case ThemeType::metallic:
        return QStringLiteral("Metallic");
    case ThemeType::light:
        return QStringLiteral("Light");
    case ThemeType::dark:
        return QStringLiteral("Dark");
    }
    // Reached only for a value outside the enum's cases, since the switch returns for each of the
    // three.
    return {};
}

std::optional<ThemeType> fromRawValue(const QString& raw)
{
    for (ThemeType type : allCases()) {
        if (rawValue(type) == raw)
            return type;
    }
    return std::nullopt;
}

SettingsTheme theme(ThemeType type)
{
    switch (type) {
    case ThemeType::metallic:
        return SettingsTheme::metallic();
    case ThemeType::light:
        return SettingsTheme::light();
    case ThemeType::dark:
        return SettingsTheme::dark();
    }
    // As with rawValue, reached only outside the three cases; such a value gets the metallic
    // preset.
    return SettingsTheme::metallic();
}

}  // namespace themeType

ThemeManager::ThemeManager(QObject* parent) : QObject(parent), currentTheme_(SettingsTheme::metallic()) {}

ThemeManager& ThemeManager::shared()
{
    static ThemeManager* manager = new ThemeManager;  // lives until exit, like the views that follow it
    return *manager;
}

void ThemeManager::setCurrentTheme(const SettingsTheme& theme)
{
    currentTheme_ = theme;
    emit currentThemeChanged();
}

void ThemeManager::setTheme(const SettingsTheme& theme)
{
    setCurrentTheme(theme);
}

void ThemeManager::setThemeType(ThemeType type)
{
    setCurrentTheme(themeType::theme(type));
}

ThemeManagerModifier::ThemeManagerModifier(QWidget& scope, ThemeManager& manager)
    : QObject(&scope), scope_(scope), manager_(manager)
{
    setObjectName(QStringLiteral("ThemeManagerModifier"));
    // The modifier is the connection's context, so deleting it (or its scope, which parents it)
    // ends the connection.
    connect(&manager_, &ThemeManager::currentThemeChanged, this,
            [this] { setSettingsTheme(scope_, manager_.currentTheme()); });
    // Applies the current theme at once, so the scope is themed before any change is announced.
    setSettingsTheme(scope_, manager_.currentTheme());
}

ThemeManagerModifier* withThemeManager(QWidget& scope)
{
    // The scope parents the modifier, so it is deleted along with the scope.
    return new ThemeManagerModifier(scope, ThemeManager::shared());
}

}  // namespace SettingsKitUI
