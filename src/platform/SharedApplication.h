#pragma once

#include <QObject>

namespace ondral::platform {

// Whether the application's windows show in the taskbar and window switcher
// like any application's (regular), or stay out of them (prohibited). The
// tray icon is there either way.
enum class ActivationPolicy { Regular, Prohibited };

// The running application as the desktop sees it: its activation policy,
// bringing it to the front, its about panel and its end. Main thread only.
class SharedApplication : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual ActivationPolicy activationPolicy() const = 0;
    // Applies to the windows shown now and to those shown later.
    virtual void setActivationPolicy(ActivationPolicy policy) = 0;
    // Brings the application's front window forward and gives it the focus,
    // as far as the window manager allows; a minimised one stays minimised.
    virtual void activate() = 0;
    // Shows the standard about panel (name, version, build).
    virtual void orderFrontAboutPanel() = 0;
    // Ends the application through its event loop.
    virtual void terminate() = 0;

signals:
    // One of the application's windows became the active window.
    void didBecomeActive();
};

}  // namespace ondral::platform
