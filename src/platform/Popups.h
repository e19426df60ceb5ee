#pragma once

namespace ondral::platform {

// Whether a popup window of this application (a menu, a list of choices) is
// open now. It holds the keyboard and the pointer while it is: a key pressed
// meanwhile reaches the popup, not the window in front. Main thread only.
bool anyPopupOpen();

}  // namespace ondral::platform
