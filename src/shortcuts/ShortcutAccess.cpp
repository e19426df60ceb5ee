/*
 * Maps what platform::Accessibility reports as missing to one of four fixed ShortcutAccessTexts
 * sets. The sets are built once as function-local statics and returned by reference, so a caller
 * may keep the reference for the rest of the program's run. Each initializer fills the struct's
 * fields in declaration order: reason, menu title, heading, steps, then remedy.
 */
#include "shortcuts/ShortcutAccess.h"

namespace ondral {

const ShortcutAccessTexts& shortcutAccessTexts(platform::Accessibility::Missing missing)
{
    using Missing = platform::Accessibility::Missing;
    // XTEST is off: the display exists, so the steps end by going back to Ondral after the X
    // server restarts.
    static const ShortcutAccessTexts xtest{
        QStringLiteral("this X11 display has no XTEST extension"),
        QStringLiteral("Global Shortcuts Need XTEST..."),
        QStringLiteral("This X11 display has no XTEST extension:"),
        {QStringLiteral("Turn XTEST on in the X server's configuration"),
         QStringLiteral("Log out and back in, so the X server starts again"), QStringLiteral("Return to Ondral")},
        QStringLiteral("Turn the XTEST extension on in the X server's configuration, then log out and back in."),
    };
    // A Wayland session: the steps change the session type at login.
    static const ShortcutAccessTexts wayland{
        QStringLiteral("this is a Wayland session, not an X11 one"),
        QStringLiteral("Global Shortcuts Need an X11 Session..."),
        QStringLiteral("Global shortcuts need X11; this session is Wayland:"),
        {QStringLiteral("Log out of this session"), QStringLiteral("Choose an X11 (Xorg) session when you log in"),
         QStringLiteral("Return to Ondral")},
        QStringLiteral("Log out and choose an X11 (Xorg) session when you log in."),
    };
    // No display at all: Ondral itself must be quit and started again inside an X11 session, so
    // the steps differ from the others.
    static const ShortcutAccessTexts noDisplay{
        QStringLiteral("Ondral runs without an X11 display"),
        QStringLiteral("Global Shortcuts Need an X11 Display..."),
        QStringLiteral("Global shortcuts need an X11 display; Ondral has none:"),
        {QStringLiteral("Quit Ondral"), QStringLiteral("Log in to an X11 (Xorg) desktop session"),
         QStringLiteral("Start Ondral there")},
        QStringLiteral("Start Ondral in an X11 (Xorg) desktop session."),
    };
    // Used when nothing specific is known to be missing; it names both needs, X11 and XTEST.
    static const ShortcutAccessTexts general{
        QStringLiteral("global shortcuts need an X11 display with XTEST"),
        QStringLiteral("Global Shortcuts Need X11 with XTEST..."),
        QStringLiteral("Global shortcuts need an X11 session with XTEST:"),
        {QStringLiteral("Log out of this session"), QStringLiteral("Choose an X11 (Xorg) session when you log in"),
         QStringLiteral("Return to Ondral")},
        QStringLiteral("Log in to an X11 (Xorg) session whose display offers the XTEST extension."),
    };
    // Missing::Nothing breaks out of the switch, and any value outside the listed cases skips it,
    // so both reach the general texts.
    switch (missing) {
    case Missing::XTest:
        return xtest;
    case Missing::X11Session:
        return wayland;
    case Missing::X11Display:
        return noDisplay;
    case Missing::Nothing:
        break;
    }
    return general;
}

}  // namespace ondral
