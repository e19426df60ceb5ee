#pragma once

#include "SettingsKitUI/SettingsRows.h"
#include "SettingsKitUI/ThemeManager.h"

namespace SettingsKitUI {

class AnimatedValue;
class ThemedButton;

// A settings row that applies one of the theme presets to a theme manager:
// one small button per preset, previewing the preset's background, accent
// and text colours above its name. Its highlighted choice starts at Metallic
// each time it is made (whatever the manager holds) and is its own: the
// manager's later changes do not move it.
class SettingsThemePicker : public SettingsRow {
    Q_OBJECT
public:
    explicit SettingsThemePicker(ThemeManager& manager = ThemeManager::shared(), QWidget* parent = nullptr);

    ThemeType selectedTheme() const { return selected_; }
    // The option buttons, in the order of the presets.
    QList<ThemedButton*> options() const { return options_; }

private:
    void select(ThemeType type);

    ThemeManager& manager_;
    ThemeType selected_ = ThemeType::metallic;
    QList<ThemedButton*> options_;
    QList<AnimatedValue*> highlight_;
};

// A settings row of theme actions: Export and Import (placeholders that
// only print a line on standard output) and Reset, which gives the manager
// the metallic preset again.
class SettingsThemeExporter : public SettingsRow {
    Q_OBJECT
public:
    explicit SettingsThemeExporter(ThemeManager& manager = ThemeManager::shared(), QWidget* parent = nullptr);

    ThemedButton* exportButton() const { return buttons_.at(0); }
    ThemedButton* importButton() const { return buttons_.at(1); }
    ThemedButton* resetButton() const { return buttons_.at(2); }

private:
    ThemeManager& manager_;
    QList<ThemedButton*> buttons_;
};

}  // namespace SettingsKitUI
