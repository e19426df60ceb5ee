#pragma once

class QWidget;

namespace SettingsKitUI {

// Shows the top-level `window` the user asked for in front, as well-made
// desktop applications do when a window of theirs is asked for again: back
// from the taskbar if it was minimised, raised above the other windows and
// given the keyboard focus. Every window the application shows on request
// (the settings, About, the update window, the onboarding) comes up through
// here, whether it is new, hidden behind others or minimised.
void bringToFront(QWidget& window);

}  // namespace SettingsKitUI
