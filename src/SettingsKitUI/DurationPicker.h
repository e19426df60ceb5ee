#pragma once

#include "SettingsKitUI/Binding.h"
#include "SettingsKitUI/ClosedRange.h"
#include "SettingsKitUI/SettingsRows.h"

#include <optional>

namespace SettingsKitUI {

class AnimatedValue;
class ThemedButton;

// A button of the duration picker: its label and its value in minutes.
struct DurationPreset {
    QString label;
    int value = 0;
    friend bool operator==(const DurationPreset&, const DurationPreset&) = default;
};

// A settings row for a duration in whole minutes from a few presets: the
// title (and an optional description) above a row of small buttons, the one
// whose value equals the bound minutes highlighted. A click writes the
// preset's value as it is (the range is kept for callers; it bounds nothing).
class SettingsDurationPicker : public SettingsRowBase {
    Q_OBJECT
public:
    // "15m", "25m", "30m", "45m", "60m".
    static QList<DurationPreset> defaultPresets();

    SettingsDurationPicker(const QString& title, const std::optional<QString>& description, Binding<int> minutes,
                           ClosedRange<int> range, std::optional<QList<DurationPreset>> presets = std::nullopt,
                           QWidget* parent = nullptr);

    QList<DurationPreset> presets() const { return presets_; }
    ClosedRange<int> range() const { return range_; }
    QList<ThemedButton*> buttons() const { return buttons_; }
    // The preset highlighted now, if the bound value is one.
    std::optional<int> selectedPreset() const;

protected:
    void environmentChanged() override;

private:
    // Highlights preset `selected` (none when absent).
    void showSelection(std::optional<int> selected, bool animated);

    Binding<int> minutes_;
    ClosedRange<int> range_;
    QList<DurationPreset> presets_;
    QList<ThemedButton*> buttons_;
    QList<AnimatedValue*> highlight_;
};

}  // namespace SettingsKitUI
