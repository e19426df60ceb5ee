#pragma once

#include "platform/FrontApplication.h"

#include <QByteArray>

#include <memory>
#include <span>

class QSocketNotifier;

namespace ondral::platform {

class InstalledApplications;
class XcbConnection;

// The front application on X11: the window the root window's
// _NET_ACTIVE_WINDOW names, known by the class part of its WM_CLASS. Its
// name is the installed application's of that class (in the user's
// language), else the class itself, else the window's _NET_WM_NAME; its icon
// the window's _NET_WM_ICON, else the installed application's. A change of
// that root property is the word that another window came to the front. It
// keeps its own connection to the display, made again after the server has
// gone; without a display it knows nothing and stays silent.
class X11FrontApplicationProvider final : public FrontApplicationProvider {
    Q_OBJECT
public:
    // `displayName` as in $DISPLAY; empty means $DISPLAY itself.
    // `applications` (may be null) names the installed applications.
    explicit X11FrontApplicationProvider(QByteArray displayName = {}, const InstalledApplications* applications = nullptr,
                                         QObject* parent = nullptr);
    ~X11FrontApplicationProvider() override;

    std::optional<FrontApplication> frontmostApplication() const override;

    // The icon of a _NET_WM_ICON value (width, height, then width x height
    // ARGB pixels, for each size the window offers): the smallest whose
    // sides reach `wantedSide`, else the largest. A null image when the value
    // holds no whole icon; reading stops at the first entry that does not fit.
    static QImage iconFromProperty(std::span<const uint32_t> value, int wantedSide);

private:
    XcbConnection* connection() const;
    void readEvents();

    QByteArray displayName_;
    const InstalledApplications* applications_;
    mutable std::unique_ptr<XcbConnection> connection_;
    mutable std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace ondral::platform
