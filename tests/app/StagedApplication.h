#pragma once

// The real executable, installed as a user would install it (cmake --install
// into a folder of the test's own), started with a home, a runtime directory
// and settings of its own. The test target defines ONDRAL_BUILD_DIR and
// ONDRAL_CMAKE.

#include "support/EventLoop.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <optional>
#include <set>

typedef struct _XDisplay Display;

namespace ondral::test {

class DeviceKeyboard;

class StagedApplication {
public:
    // Installs the build into a new prefix; `ok()` tells whether that worked.
    StagedApplication()
    {
        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(QStringLiteral(ONDRAL_CMAKE),
                      {"--install", QStringLiteral(ONDRAL_BUILD_DIR), "--prefix", prefix_.path()});
        ok_ = install.waitForFinished(60000) && install.exitCode() == 0;
        installLog_ = install.readAll();
        QDir().mkpath(home("runtime"));
        QFile::setPermissions(home("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    bool ok() const { return ok_; }
    const QByteArray& installLog() const { return installLog_; }
    QString prefix() const { return prefix_.path(); }
    QString executable() const { return prefix_.filePath("bin/ondral"); }
    QString home(const QString& part) const { return home_.filePath(part); }

    // Rewrites one entry of the installed bundle information.
    void setInfo(const QString& key, const QString& value)
    {
        QFile file(prefix_.filePath("lib/Ondral/Info.json"));
        file.open(QIODevice::ReadOnly);
        QJsonObject info = QJsonDocument::fromJson(file.readAll()).object();
        file.close();
        info.insert(key, value);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(QJsonDocument(info).toJson());
    }

    // Replaces the installed bundle information file with `bytes`, or removes it.
    void writeInfoFile(const std::optional<QByteArray>& bytes)
    {
        QFile file(prefix_.filePath("lib/Ondral/Info.json"));
        if (!bytes) {
            file.remove();
            return;
        }
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(*bytes);
    }

    // The settings file the application reads at start, in its typed format.
    void writeSettings(const QByteArray& encoded)
    {
        QDir().mkpath(home("config/Ondral"));
        QFile file(home("config/Ondral/com.tessaro.Ondral.json"));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(encoded);
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The sound server's socket lives in the session's runtime directory,
        // which the application does not share.
        const QString pulse = environment.value("XDG_RUNTIME_DIR") + "/pulse/native";
        if (!environment.contains("PULSE_SERVER") && QFile::exists(pulse))
            environment.insert("PULSE_SERVER", "unix:" + pulse);
        environment.insert("XDG_CONFIG_HOME", home("config"));
        environment.insert("XDG_DATA_HOME", home("data"));
        environment.insert("XDG_CACHE_HOME", home("cache"));
        environment.insert("XDG_RUNTIME_DIR", home("runtime"));
        environment.insert("QT_LOGGING_RULES", qEnvironmentVariable("ONDRAL_TEST_LOGGING_RULES", "app.ondral.*.debug=false"));
        return environment;
    }

private:
    QTemporaryDir prefix_;
    QTemporaryDir home_;
    bool ok_ = false;
    QByteArray installLog_;
};

// One run of the executable, its output kept line by line.
class ApplicationRun {
public:
    // `display`: the X display to run on, when not the test services' one.
    ApplicationRun(const StagedApplication& staged, const QStringList& arguments = {},
                   const QString& platform = QStringLiteral("xcb"), const QString& display = {})
    {
        QProcessEnvironment environment = staged.environment();
        environment.insert("QT_QPA_PLATFORM", platform);
        if (!display.isEmpty())
            environment.insert("DISPLAY", display);
        process_.setProcessEnvironment(environment);
        QObject::connect(&process_, &QProcess::readyReadStandardError,
                         [this] { output_ += process_.readAllStandardError(); });
        QObject::connect(&process_, &QProcess::readyReadStandardOutput,
                         [this] { output_ += process_.readAllStandardOutput(); });
        process_.start(staged.executable(), arguments);
    }

    ~ApplicationRun()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            if (!process_.waitForFinished(5000))
                process_.kill();
            process_.waitForFinished(1000);
        }
    }

    // Waits until the output holds `text`.
    bool waitForOutput(const QString& text, std::chrono::milliseconds timeout = std::chrono::seconds(15))
    {
        return waitUntil([&] { return output_.contains(text.toUtf8()); }, timeout);
    }
    // Waits for the process to end; its exit code, or -1 when it did not end.
    // A whole run of the sanitized build, from its start to its end, took up
    // to 16 s on a loaded machine.
    int waitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(60))
    {
        if (!waitUntil([&] { return process_.state() == QProcess::NotRunning; }, timeout))
            return -1;
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }
    QString output() const { return QString::fromUtf8(output_); }
    qint64 processId() const { return process_.processId(); }

private:
    QProcess process_;
    QByteArray output_;
};

// Presses keys as another X client would, through XTest, and looks at the
// screen as one (XTestKeyboard.cpp).
class XTestKeyboard {
public:
    // On `display` (":<number>"), the test services' one when empty.
    explicit XTestKeyboard(const QString& display = {});
    ~XTestKeyboard();
    XTestKeyboard(const XTestKeyboard&) = delete;
    XTestKeyboard& operator=(const XTestKeyboard&) = delete;

    bool usable() const;
    // Where keys are pressed: through XTEST, as xdotool presses them, or on
    // the X server's own keyboard device ("Xvfb keyboard"), as a physical
    // keyboard's keys reach the server.
    enum class Device { XTest, ServerKeyboard };
    // Shift+Super+R, the default toggle shortcut.
    void pressToggle(Device device = Device::XTest);
    // Presses the keys (X keysyms) in order, then releases them in reverse.
    // On a display without XTEST they are sent to the focused window as
    // synthetic events, the last key with the modifiers before it.
    void press(std::initializer_list<unsigned long> keysyms, Device device = Device::XTest);
    // The same in two steps: the keys stay down until let go.
    void hold(std::initializer_list<unsigned long> keysyms, Device device = Device::XTest);
    void letGo(std::initializer_list<unsigned long> keysyms, Device device = Device::XTest);
    // Whether the server has a keyboard device of its own to press keys on.
    bool hasServerKeyboard() const;
    // The keys held down on each keyboard device, one line for each that
    // holds any ("Virtual core XTEST keyboard: Control_L").
    QStringList keysHeld() const;
    // Whether the key `keysym` repeats while held, for every client of the display.
    void setAutoRepeat(unsigned long keysym, bool repeats);
    // Sends the keys to the focused window as synthetic events, the last key
    // with the modifiers before it: they reach it past a grab of the keyboard.
    void sendToFocus(std::initializer_list<unsigned long> keysyms);
    // Gives the keyboard focus to the X window `window`, as a click into it would.
    void focus(unsigned long window);
    // The name of the top-level window that has the keyboard focus, or empty.
    QString focusedWindowName() const;
    // Whether a top-level window of the process `pid` is on screen.
    bool showsWindowOf(qint64 pid) const;
    // Whether another client has grabbed the key `keysym` with exactly the
    // modifiers `mask` (X modifier bits) for the whole screen.
    bool isGrabbed(unsigned long keysym, unsigned int mask) const;

private:
    QString focusedName() const;

    Display* display_;
    std::unique_ptr<DeviceKeyboard> serverKeyboard_;
    // What this keyboard holds down, and the keys it keeps from repeating.
    std::set<unsigned long> held_;
    std::set<unsigned long> notRepeating_;
};

// Why the end-to-end tests cannot run here (no X11 display with XTEST, no
// sound server with the virtual microphone), or nothing when they can.
inline std::optional<QString> missingDesktopServices(const XTestKeyboard& keyboard)
{
    if (!keyboard.usable())
        return QStringLiteral("needs an X11 display with XTEST (run through scripts/with-test-services.sh)");
    QProcess pactl;
    pactl.start("pactl", {"info"});
    if (!pactl.waitForFinished(5000) || pactl.exitCode() != 0)
        return QStringLiteral("needs a PulseAudio server with the virtual microphone (scripts/with-test-services.sh)");
    return std::nullopt;
}

}  // namespace ondral::test
