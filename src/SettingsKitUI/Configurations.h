#pragma once

namespace SettingsKitUI {

// How a settings picker presents its choice.
enum class PickerStyle { menu, segmented };

// What the pickers below a widget do when they were given no style of their own.
struct SettingsPickerConfiguration {
    // Whether a picker hands its per-case symbols to the segmented control.
    bool showsIcons = true;
    PickerStyle style = PickerStyle::segmented;

    friend bool operator==(const SettingsPickerConfiguration&, const SettingsPickerConfiguration&) = default;
};

enum class SliderStyle { modern, compact, minimal };

// How the sliders below a widget draw themselves.
struct SettingsSliderConfiguration {
    // A request for tick marks; no slider reads it.
    bool showTicks = false;
    // Whether a slider shows its value when it was given no choice of its own.
    bool showValue = true;
    SliderStyle style = SliderStyle::modern;

    friend bool operator==(const SettingsSliderConfiguration&, const SettingsSliderConfiguration&) = default;
};

enum class StepperStyle { modern, compact };
enum class StepperButtonSize { small, regular, large };

// How the steppers below a widget draw themselves. Only `showValue` changes
// the drawing; the style and the button size are carried for callers.
struct SettingsStepperConfiguration {
    bool showValue = true;
    StepperStyle style = StepperStyle::modern;
    StepperButtonSize buttonSize = StepperButtonSize::regular;

    friend bool operator==(const SettingsStepperConfiguration&, const SettingsStepperConfiguration&) = default;
};

}  // namespace SettingsKitUI
