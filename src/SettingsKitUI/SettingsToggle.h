#pragma once

#include "SettingsKitUI/Binding.h"
#include "SettingsKitUI/SettingsControl.h"
#include "SettingsKitUI/SettingsRows.h"


#include <optional>
#include <variant>

namespace SettingsKitUI {

class AnimatedValue;
struct Motion;

// The switch in the colours of the theme in the environment: accent track
// when on, the primary background when off, a knob in the primary text
// colour, the theme's border when on and an outline in its subdued text
// colour when off; it moves on the theme's spring.
struct ThemedToggleStyle {
    friend bool operator==(const ThemedToggleStyle&, const ThemedToggleStyle&) = default;
};
// The same switch in fixed colours (white at low opacities) with a track
// colour of the caller's when on; it reads no theme.
struct MetallicToggleStyle {
    QColor toggleOnColor;
    friend bool operator==(const MetallicToggleStyle&, const MetallicToggleStyle&) = default;
};
using ToggleStyle = std::variant<ThemedToggleStyle, MetallicToggleStyle>;

// A 44 x 24 track with a 20-point knob, bound to a Boolean someone else
// owns. A click (or Space) flips the bound value and slides the knob on a
// spring; a change made elsewhere moves the knob at once. Disabled, it is
// drawn faded.
class ToggleSwitch : public PaintedButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(Binding<bool> isOn, QWidget* parent = nullptr);

    void setToggleStyle(const ToggleStyle& style);
    ToggleStyle toggleStyle() const { return style_; }

    // The track and the knob as drawn now, in widget coordinates.
    QRectF trackRect() const;
    QRectF knobRect() const;
    // The knob's way from off (0) to on (1), as drawn now.
    qreal knobPosition() const;
    // The motion of the latest knob move.
    Motion knobMotion() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override;

private:
    void refresh();

    Binding<bool> isOn_;
    ToggleStyle style_;
    AnimatedValue* knob_;
};

// The on/off row of a settings page: a SettingsRow with the title, the
// optional description and a themed switch.
class SettingsToggle : public SettingsRow {
    Q_OBJECT
public:
    SettingsToggle(const QString& title, const std::optional<QString>& description, Binding<bool> isOn,
                   QWidget* parent = nullptr);

    ToggleSwitch* toggleSwitch() const;
};

}  // namespace SettingsKitUI
