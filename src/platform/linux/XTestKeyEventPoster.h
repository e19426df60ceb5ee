#pragma once

#include "platform/KeyEventPoster.h"
#include "platform/Scheduler.h"

#include <set>

namespace ondral::platform {

// Key strokes through the XTEST extension of Qt's X11 display.
//
// A modifier the user holds on a keyboard of their own (a physical one) is
// pressed again after a stroke on the XTEST device, so that applications see
// it held; that device keeps it down until Ondral lets go. So Ondral watches
// the user's keyboards and lets go as soon as the user does, and at the
// latest when it quits or this poster goes.
class XTestKeyEventPoster final : public KeyEventPoster {
public:
    explicit XTestKeyEventPoster(Scheduler& scheduler);
    ~XTestKeyEventPoster() override;
    XTestKeyEventPoster(const XTestKeyEventPoster&) = delete;
    XTestKeyEventPoster& operator=(const XTestKeyEventPoster&) = delete;

    bool postKeyStroke(Qt::Key key, Qt::KeyboardModifiers modifiers) override;
    bool anyKeyHeld() const override;

    // Lets go at once of every key still pressed for the user.
    void letGoOfHeldKeys();

private:
    enum class Keys { All, LetGoByTheUser };
    // Lets go of the keys pressed for the user (those no other keyboard holds now).
    void letGo(Keys which);

    Scheduler& scheduler_;
    // X key codes pressed again on the XTEST device for a key held elsewhere.
    std::set<unsigned char> heldForUser_;
    ScheduledTaskHandle watch_;
};

}  // namespace ondral::platform
