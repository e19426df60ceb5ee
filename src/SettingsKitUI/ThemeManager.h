#pragma once

#include "SettingsKitUI/SettingsTheme.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class QWidget;

namespace SettingsKitUI {

// The three theme presets by name.
enum class ThemeType { metallic, light, dark };

namespace themeType {
// Metallic, Light, Dark: the order the presets are offered in.
QList<ThemeType> allCases();
// "Metallic", "Light" or "Dark".
QString rawValue(ThemeType type);
// The case of exactly one of the raw values (case-sensitive), else none.
std::optional<ThemeType> fromRawValue(const QString& rawValue);
// The preset the case names.
SettingsTheme theme(ThemeType type);
}  // namespace themeType

// One current theme that views can follow, for applications that let the
// user switch presets at run time. It starts as the metallic preset at every
// launch and is kept in memory only: an application that wants the choice to
// outlive the process stores the ThemeType's raw value itself and calls
// setThemeType() at start. Main thread only.
class ThemeManager : public QObject {
    Q_OBJECT
public:
    explicit ThemeManager(QObject* parent = nullptr);

    // The instance the library's theme views work with.
    static ThemeManager& shared();

    SettingsTheme currentTheme() const { return currentTheme_; }
    // Every write is announced, also one of an equal theme.
    void setCurrentTheme(const SettingsTheme& theme);

    virtual void setTheme(const SettingsTheme& theme);
    virtual void setThemeType(ThemeType type);

signals:
    void currentThemeChanged();

private:
    SettingsTheme currentTheme_;
};

// Puts a manager's current theme into the environment at `scope`, so every
// themed control below it draws with that theme and redraws when it changes.
// A theme set further down still wins for its own subtree. It lives as long
// as the scope (or until deleted).
class ThemeManagerModifier : public QObject {
    Q_OBJECT
public:
    ThemeManagerModifier(QWidget& scope, ThemeManager& manager);

    ThemeManager& themeManager() const { return manager_; }

private:
    QWidget& scope_;
    ThemeManager& manager_;
};

// A modifier that follows the shared manager.
ThemeManagerModifier* withThemeManager(QWidget& scope);

}  // namespace SettingsKitUI
