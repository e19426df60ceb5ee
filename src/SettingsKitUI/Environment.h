#pragma once

#include "SettingsKitUI/Configurations.h"
#include "SettingsKitUI/SettingsTheme.h"

#include <QEvent>

#include <optional>

class QWidget;

namespace SettingsKitUI {

// The look of a page travels down the widget tree: a value set on a widget
// holds for it and every widget below it, the nearest setting wins, and with
// no setting the library's default holds. Controls read the values each time
// they draw and never write them.
//
// Setting or clearing a value sends `environmentChangeEvent()` to the widget
// and to every widget below it; controls also re-read on a new parent, a
// palette change and when shown (SettingsControl does this for its subclasses).

void setSettingsTheme(QWidget& scope, std::optional<SettingsTheme> theme);
void setSettingsPickerConfiguration(QWidget& scope, std::optional<SettingsPickerConfiguration> configuration);
void setSettingsSliderConfiguration(QWidget& scope, std::optional<SettingsSliderConfiguration> configuration);
void setSettingsStepperConfiguration(QWidget& scope, std::optional<SettingsStepperConfiguration> configuration);

// The value that holds at `widget`: its own or its nearest ancestor's, else
// the default (the metallic theme; segmented pickers showing the callers'
// symbols; modern sliders and steppers showing their value).
SettingsTheme settingsTheme(const QWidget& widget);
SettingsPickerConfiguration settingsPickerConfiguration(const QWidget& widget);
SettingsSliderConfiguration settingsSliderConfiguration(const QWidget& widget);
SettingsStepperConfiguration settingsStepperConfiguration(const QWidget& widget);

// The event type sent when a value set at or above a widget changes.
QEvent::Type environmentChangeEvent();

// Whether `event` may change what the environment gives a widget: a value
// set above it, a new parent, a palette change, or being shown.
bool affectsEnvironment(const QEvent& event);

}  // namespace SettingsKitUI
