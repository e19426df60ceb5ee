#pragma once

// What a window manager does with the application's windows: a private X
// server with the openbox window manager on it (so it disturbs no test of the
// test services' display, which has none), and a client that looks at the
// windows there as a pager does (link X11::xcb).
#include "support/EventLoop.h"
#include "support/PrivateXServer.h"
#include "support/XcbAtom.h"

#include <QByteArray>
#include <QProcess>
#include <QFile>
#include <QCoreApplication>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <optional>

namespace ondral::test {

class WindowManagerDisplay {
public:
    // Why it cannot run here, or nothing.
    static std::optional<QString> missing()
    {
        if (!PrivateXServer::available() || openbox().isEmpty())
            return QStringLiteral("needs Xvfb and the openbox window manager (scripts/install-deps.sh installs both)");
        return std::nullopt;
    }

    // Starts openbox on a new X server and waits until it manages the screen.
    WindowManagerDisplay()
    {
        if (server_.display().isEmpty()) {
            problem_ = server_.problem();
            return;
        }
        windowManager_.setProcessEnvironment(environment());
        windowManager_.setProcessChannelMode(QProcess::MergedChannels);
        windowManager_.start(openbox(), {QStringLiteral("--sm-disable"), QStringLiteral("--debug")});
        xcb_connection_t* connection = xcb_connect(server_.display().toLatin1().constData(), nullptr);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        const xcb_atom_t check = atom(connection, "_NET_SUPPORTING_WM_CHECK");
        // It announces itself on the root window; a busy machine may take a while.
        managed_ = waitUntil([&] {
            std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
                xcb_get_property_reply(connection, xcb_get_property(connection, 0, root, check, XCB_ATOM_WINDOW, 0, 1),
                                       nullptr),
                &std::free);
            return reply && xcb_get_property_value_length(reply.get()) >= 4;
        }, std::chrono::seconds(60));
        xcb_disconnect(connection);
        if (!managed_)
            problem_ = QStringLiteral("openbox did not start: ") + QString::fromLocal8Bit(windowManager_.readAllStandardError());
    }

    ~WindowManagerDisplay()
    {
        { windowManager_.terminate(); windowManager_.waitForFinished(3000); QFile f(QStringLiteral("/tmp/obdebug-%1.log").arg(QCoreApplication::applicationPid())); f.open(QIODevice::WriteOnly); f.write(windowManager_.readAll()); }
        if (windowManager_.state() != QProcess::NotRunning) {
            windowManager_.kill();
            windowManager_.waitForFinished(3000);
        }
    }

    WindowManagerDisplay(const WindowManagerDisplay&) = delete;
    WindowManagerDisplay& operator=(const WindowManagerDisplay&) = delete;

    // ":<number>" once the window manager runs there, else empty.
    QString display() const { return managed_ ? server_.display() : QString(); }
    const QString& problem() const { return problem_; }
    // This process's environment with the display in it, for a client to start there.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), server_.display());
        environment.remove(QStringLiteral("XAUTHORITY"));
        return environment;
    }

    // Runs `program` there as a Qt application on X11, as the tests' probes
    // run; its exit code (-1 when it did not end within `timeout`) and output.
    struct Run {
        int exitCode = -1;
        QByteArray output;
    };
    Run run(const QString& program, std::chrono::milliseconds timeout = std::chrono::seconds(90)) const
    {
        QProcess process;
        QProcessEnvironment environment = this->environment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, {});
        const bool ended = process.waitForFinished(int(timeout.count()));
        if (!ended)
            process.kill();
        return {ended && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAll()};
    }

private:
    static QString openbox() { return QStandardPaths::findExecutable(QStringLiteral("openbox")); }

    PrivateXServer server_;
    QProcess windowManager_;
    bool managed_ = false;
    QString problem_;
};

// The managed top-level windows of a display, as a pager sees them, and the
// requests a pager or a window's title bar sends about them.
class WindowManagerClient {
public:
    // ICCCM's WM_STATE.
    enum class State { Withdrawn = 0, Normal = 1, Iconic = 3 };

    // On `display` (":<number>"), the one of DISPLAY when empty.
    explicit WindowManagerClient(const QString& display = {})
        : connection_(xcb_connect(display.isEmpty() ? nullptr : display.toLatin1().constData(), nullptr)),
          root_(xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root)
    {
    }
    ~WindowManagerClient() { xcb_disconnect(connection_); }
    WindowManagerClient(const WindowManagerClient&) = delete;
    WindowManagerClient& operator=(const WindowManagerClient&) = delete;

    // Opens a window of this client's own titled `title`, as another
    // application on the desktop; it goes with the client.
    xcb_window_t openWindow(const QString& title, std::int16_t x, std::int16_t y, std::uint16_t width, std::uint16_t height)
    {
        const xcb_window_t window = xcb_generate_id(connection_);
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, root_, x, y, width, height, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        const QByteArray name = title.toUtf8();
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, atom(connection_, "_NET_WM_NAME"),
                            atom(connection_, "UTF8_STRING"), 8, name.size(), name.constData());
        xcb_map_window(connection_, window);
        xcb_flush(connection_);
        return window;
    }

    // The managed window titled `title`, if any.
    std::optional<xcb_window_t> windowTitled(const QString& title) const
    {
        const auto clients = property(root_, "_NET_CLIENT_LIST", XCB_ATOM_WINDOW);
        if (!clients)
            return std::nullopt;
        const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(clients.get()));
        for (int i = 0; i < xcb_get_property_value_length(clients.get()) / 4; ++i) {
            const auto name = property(windows[i], "_NET_WM_NAME", atom(connection_, "UTF8_STRING"));
            if (name && QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(name.get())),
                                          xcb_get_property_value_length(name.get())) == title)
                return windows[i];
        }
        return std::nullopt;
    }

    // The window's WM_STATE, which the window manager sets; nothing before it manages the window.
    std::optional<State> state(xcb_window_t window) const
    {
        const xcb_atom_t wmState = atom(connection_, "WM_STATE");
        const auto reply = property(window, "WM_STATE", wmState);
        if (!reply || xcb_get_property_value_length(reply.get()) < 4)
            return std::nullopt;
        return State(*static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get())));
    }

    // The window the window manager has made active.
    xcb_window_t activeWindow() const
    {
        const auto reply = property(root_, "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW);
        if (!reply || xcb_get_property_value_length(reply.get()) < 4)
            return XCB_WINDOW_NONE;
        return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    }

    // Whether `window` is shown as it should be after a request: in its normal
    // state and active.
    bool isInFront(xcb_window_t window) const { return state(window) == State::Normal && activeWindow() == window; }

    // The desktop shown, and the one `window` is on (0xFFFFFFFF: every
    // desktop); nothing where the window manager does not say.
    std::optional<std::uint32_t> currentDesktop() const { return cardinal(root_, "_NET_CURRENT_DESKTOP"); }
    std::optional<std::uint32_t> desktop(xcb_window_t window) const { return cardinal(window, "_NET_WM_DESKTOP"); }

    // Asks the window manager to minimise `window`, as its title bar's button does.
    void minimise(xcb_window_t window) { request(window, "WM_CHANGE_STATE", {std::uint32_t(State::Iconic)}); }
    // Asks it to make `window` the active one, as a click on the window's
    // button in a taskbar does (a request from a pager, which the window
    // manager takes as the user's own).
    void activate(xcb_window_t window) { request(window, "_NET_ACTIVE_WINDOW", {kFromPager, XCB_CURRENT_TIME}); }
    // Asks it to move `window` to another desktop, as a pager does.
    void sendToDesktop(xcb_window_t window, std::uint32_t desktop)
    {
        request(window, "_NET_WM_DESKTOP", {desktop, kFromPager});
    }

private:
    // The source indication of requests from pagers and taskbars.
    static constexpr std::uint32_t kFromPager = 2;

    void request(xcb_window_t window, const char* type, std::initializer_list<std::uint32_t> data)
    {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = atom(connection_, type);
        std::copy(data.begin(), data.end(), message.data.data32);
        xcb_send_event(connection_, 0, root_,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(connection_);
    }

    std::optional<std::uint32_t> cardinal(xcb_window_t window, const char* name) const
    {
        const auto reply = property(window, name, XCB_ATOM_CARDINAL);
        if (!reply || xcb_get_property_value_length(reply.get()) < 4)
            return std::nullopt;
        return *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    }

    using Reply = std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)>;

    Reply property(xcb_window_t window, const char* name, xcb_atom_t type) const
    {
        return Reply(xcb_get_property_reply(connection_,
                                            xcb_get_property(connection_, 0, window, atom(connection_, name), type, 0, 1024),
                                            nullptr),
                     &std::free);
    }

    xcb_connection_t* connection_;
    xcb_window_t root_;
};

}  // namespace ondral::test
