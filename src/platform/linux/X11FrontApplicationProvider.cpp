#include "platform/linux/X11FrontApplicationProvider.h"

#include "platform/linux/DesktopEntryApplications.h"
#include "platform/linux/XcbConnection.h"

#include <QSocketNotifier>

namespace ondral::platform {

namespace {

// The icon drawn 22 pixels wide, at up to twice the pixels on dense screens.
constexpr int kWantedIconSide = 44;
// Larger sizes are of no use to a small icon, and a value this long is bounded
// work whatever a window claims.
constexpr uint32_t kIconSideLimit = 1024;
constexpr uint32_t kIconPropertyLimit = 1u << 20;  // 32-bit units: 4 MiB
constexpr uint32_t kNameLimit = 1024;              // 32-bit units: 4 KiB

}  // namespace

FrontApplicationProvider& FrontApplicationProvider::system()
{
    static const DesktopEntryApplications applications;
    static X11FrontApplicationProvider provider({}, &applications);
    return provider;
}

X11FrontApplicationProvider::X11FrontApplicationProvider(QByteArray displayName,
                                                         const InstalledApplications* applications, QObject* parent)
    : FrontApplicationProvider(parent), displayName_(std::move(displayName)), applications_(applications)
{
    connection();
}

X11FrontApplicationProvider::~X11FrontApplicationProvider() = default;

XcbConnection* X11FrontApplicationProvider::connection() const
{
    if (connection_ && !connection_->hasError())
        return connection_.get();
    notifier_.reset();
    XcbConnection* made = XcbConnection::reopenIfNeeded(connection_, displayName_);
    if (!made)
        return nullptr;
    // Hear of changes of the root window's properties; this selection is
    // this connection's own and leaves every other client's alone.
    // Checked, so the selection is in force once this returns.
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    std::free(xcb_request_check(made->get(),
                                xcb_change_window_attributes_checked(made->get(), made->root(), XCB_CW_EVENT_MASK, &mask)));
    notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(made->get()), QSocketNotifier::Read);
    auto* self = const_cast<X11FrontApplicationProvider*>(this);
    connect(notifier_.get(), &QSocketNotifier::activated, self, &X11FrontApplicationProvider::readEvents);
    return made;
}

void X11FrontApplicationProvider::readEvents()
{
    if (!connection_)
        return;
    bool changed = false;
    // Events read along with the replies of our own requests wait in xcb's
    // queue without making the socket readable again: take them all.
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_->get())) {
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            changed |= notify->window == connection_->root() && notify->atom == connection_->activeWindowAtom();
        }
        std::free(event);
    }
    if (connection_->hasError()) {
        // The server has gone: stay silent until a query connects again.
        notifier_.reset();
        connection_.reset();
    }
    if (changed)
        emit frontApplicationChanged();
}

std::optional<FrontApplication> X11FrontApplicationProvider::frontmostApplication() const
{
    const XcbConnection* connection = this->connection();
    if (!connection)
        return std::nullopt;
    // Events that arrive with the replies below are read on the next turn of the loop.
    QMetaObject::invokeMethod(const_cast<X11FrontApplicationProvider*>(this), &X11FrontApplicationProvider::readEvents,
                              Qt::QueuedConnection);
    const std::optional<xcb_window_t> window = connection->activeWindow();
    if (!window)
        return std::nullopt;

    FrontApplication application;
    const std::optional<QString> className = connection->applicationClass(*window);
    const std::optional<InstalledApplication> installed =
        className && applications_ ? applications_->application(*className) : std::nullopt;
    if (installed && !installed->name.isEmpty()) {
        application.name = installed->name;
    } else if (className) {
        application.name = *className;
    } else {
        const auto name =
            connection->property(*window, connection->atom("_NET_WM_NAME"), connection->atom("UTF8_STRING"), kNameLimit);
        if (name && name->format == 8)
            application.name = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(name.get())),
                                                 xcb_get_property_value_length(name.get()));
    }
    const auto icon = connection->property(*window, connection->atom("_NET_WM_ICON"), XCB_ATOM_CARDINAL,
                                           kIconPropertyLimit);
    if (icon && icon->format == 32) {
        const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(icon.get()));
        const auto count = static_cast<std::size_t>(xcb_get_property_value_length(icon.get())) / 4;
        application.icon = iconFromProperty({values, count}, kWantedIconSide);
    }
    if (application.icon.isNull() && installed && !installed->icon.isNull())
        application.icon = installed->icon.pixmap(QSize(kWantedIconSide, kWantedIconSide)).toImage();
    return application;
}

QImage X11FrontApplicationProvider::iconFromProperty(std::span<const uint32_t> value, int wantedSide)
{
    std::span<const uint32_t> chosen;
    uint32_t chosenWidth = 0, chosenHeight = 0;
    std::size_t at = 0;
    while (value.size() - at >= 2) {
        const uint32_t width = value[at], height = value[at + 1];
        if (width == 0 || height == 0 || width > kIconSideLimit || height > kIconSideLimit)
            break;
        const std::size_t pixels = std::size_t(width) * height;
        if (value.size() - at - 2 < pixels)
            break;
        const uint32_t side = std::min(width, height), chosenSide = std::min(chosenWidth, chosenHeight);
        const bool reaches = side >= uint32_t(wantedSide), chosenReaches = chosenSide >= uint32_t(wantedSide);
        // The smallest of those that reach the wanted side, else the largest.
        if (chosen.empty() || (reaches && (!chosenReaches || side < chosenSide)) || (!reaches && !chosenReaches && side > chosenSide)) {
            chosen = value.subspan(at + 2, pixels);
            chosenWidth = width;
            chosenHeight = height;
        }
        at += 2 + pixels;
    }
    if (chosen.empty())
        return {};
    QImage image(int(chosenWidth), int(chosenHeight), QImage::Format_ARGB32);
    for (uint32_t y = 0; y < chosenHeight; ++y)
        std::copy_n(chosen.begin() + std::ptrdiff_t(y) * chosenWidth, chosenWidth,
                    reinterpret_cast<uint32_t*>(image.scanLine(int(y))));
    return image;
}

}  // namespace ondral::platform
