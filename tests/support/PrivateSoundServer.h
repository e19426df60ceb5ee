#pragma once

#include "support/EventLoop.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <optional>

namespace ondral::test {

// A PulseAudio server of the test's own, for a test that stops it: the test
// services' one is shared by every test running beside. It listens on a
// socket in a folder of its own and is gone with the object.
class PrivateSoundServer {
public:
    PrivateSoundServer() = default;
    ~PrivateSoundServer() { kill(); }
    PrivateSoundServer(const PrivateSoundServer&) = delete;
    PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

    // Why no server can run here; nothing when it can.
    static std::optional<QString> missingTool()
    {
        for (const char* tool : {"pulseaudio", "pactl"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                return QStringLiteral("%1 (Debian package pulseaudio) is not installed").arg(QLatin1String(tool));
        }
        return std::nullopt;
    }

    // Where a client finds it (PULSE_SERVER), whether it runs or not.
    QString address() const { return QStringLiteral("unix:") + filePath(QStringLiteral("native")); }
    // A path in its folder, for the files of its modules.
    QString filePath(const QString& name) const { return dir_.filePath(name); }
    // Points this process at the server, whether it runs or not.
    void aim() const { qputenv("PULSE_SERVER", QFile::encodeName(address())); }

    // Starts the server (again, after kill()) with `modules` loaded (each
    // module's name and arguments) and points this process at it; why it
    // failed, if it did.
    std::optional<QString> start(const QStringList& modules)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), dir_.path());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.path());
        environment.insert(QStringLiteral("PULSE_SERVER"), address());
        // The server takes the name "org.PulseAudio1" on any session bus it
        // reaches, so servers beside it (the run's own, another test's) would
        // keep it from starting. Without an address libdbus finds one through
        // the X display (autolaunch): give it one where no bus listens.
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QStringLiteral("unix:path=") + filePath(QStringLiteral("no-session-bus")));
        environment.remove(QStringLiteral("DISPLAY"));
        server_.setProcessEnvironment(environment);
        server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList arguments{QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                              QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=no"),
                              QStringLiteral("--log-level=error"),
                              QStringLiteral("--load=module-native-protocol-unix socket=") +
                                  filePath(QStringLiteral("native"))};
        for (const QString& module : modules)
            arguments << QStringLiteral("--load=") + module;
        server_.start(QStringLiteral("pulseaudio"), arguments);
        aim();
        if (!waitUntil([&] { return pactl({QStringLiteral("info")}); }, std::chrono::seconds(5)))
            return QStringLiteral("the private PulseAudio server did not start");
        return std::nullopt;
    }

    // Runs pactl against the server; whether it succeeded. Its output goes to `output` when given.
    bool pactl(const QStringList& arguments, QByteArray* output = nullptr) const
    {
        QProcess process;
        process.setProcessEnvironment(server_.processEnvironment());
        process.start(QStringLiteral("pactl"), arguments);
        const bool done = process.waitForFinished(5000) && process.exitStatus() == QProcess::NormalExit &&
                          process.exitCode() == 0;
        if (output)
            *output = process.readAllStandardOutput();
        return done;
    }

    void kill()
    {
        if (server_.state() == QProcess::NotRunning)
            return;
        server_.kill();
        server_.waitForFinished(5000);
    }

private:
    QTemporaryDir dir_;
    QProcess server_;
};

}  // namespace ondral::test
