#pragma once

class QWidget;

namespace SettingsKitUI {

// Shows the top-level `window` the user asked for in front, as well-made
// desktop applications do when a window of theirs is asked for again: back
// from the taskbar if it was minimised, brought to the desktop shown from
// another one, raised above the other windows and given the keyboard focus,
// which goes where it was: to a modal dialog open over the window, and there
// to the field that had it. Every window the application shows on request
// (the settings, About, the update window, the onboarding) comes up through
// here, whether it is new, hidden behind others, minimised or elsewhere.
void bringToFront(QWidget& window);

}  // namespace SettingsKitUI
