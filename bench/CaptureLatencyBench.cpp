// From the key press to the first buffer of audio: how long the start of a
// dictation takes before the first word can be heard.
//
//   scripts/with-test-services.sh build/bench/ondral_capture_latency_bench [presses]
//   ONDRAL_TEST_AUDIO=pipewire scripts/with-test-services.sh build/bench/ondral_capture_latency_bench
//
// Shift+Super+R is registered through the real X11 hot-key service and the
// hotkey manager; its action starts the application's recorder (Qt capture,
// FFmpeg encoder). Another X client presses the combination through XTest,
// and the time from that press to the first buffer reaching the recorder is
// taken, then the recording is cancelled. After one warm-up press (the first
// ever opens the connection to the sound server), 20 presses by default,
// 0.3 s apart; the median and the worst are printed, split into the hot-key
// path (press to action) and the capture (action to first buffer).
//
// Under the test services, silence is played into the sink their virtual
// microphone hears (see playSilenceIntoTheTestSink).
#include "HotkeyKit/HotkeyManager.h"
#include "platform/linux/X11Connection.h"
#include "platform/linux/X11HotKeyService.h"

#include "audio/SystemRecorder.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace ondral;
using Clock = std::chrono::steady_clock;

namespace {

double milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

// The system's capture, noting when the first buffer of each capture arrives.
class TimedCapture final : public platform::AudioCaptureSource {
public:
    QFuture<void> start(const QString& deviceId, const platform::PcmFormat& format, BufferHandler handler,
                        LossHandler lost) override
    {
        forgetFirstBuffer();
        return inner_.start(
            deviceId, format,
            [this, handler = std::move(handler)](const QByteArray& pcm) {
                Clock::time_point none = Clock::time_point::min();
                firstBuffer_.compare_exchange_strong(none, Clock::now());
                handler(pcm);
            },
            std::move(lost));
    }
    QFuture<void> stop() override { return inner_.stop(); }

    void forgetFirstBuffer() { firstBuffer_.store(Clock::time_point::min()); }

    std::optional<Clock::time_point> firstBuffer() const
    {
        const Clock::time_point at = firstBuffer_.load();
        return at == Clock::time_point::min() ? std::nullopt : std::optional(at);
    }

private:
    platform::PulseAudioCaptureSource inner_;
    std::atomic<Clock::time_point> firstBuffer_{Clock::time_point::min()};
};

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const Clock::time_point end = Clock::now() + timeout;
    while (!done()) {
        if (Clock::now() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

QString serverName()
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("info")});
    pactl.waitForFinished(5000);
    for (const QString& line : QString::fromUtf8(pactl.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("Server Name: ")))
            return line.mid(13) + QLatin1Char(' ');
    }
    return {};
}

struct Press {
    double toAction;
    double toFirstBuffer;
};

void report(const char* what, std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    std::printf("  %-28s median %6.1f ms, worst %6.1f ms\n", what, values[values.size() / 2], values.back());
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("app.ondral.*=false"));
    const int presses = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;

    auto presser = platform::X11Connection::open();
    int event = 0, error = 0, major = 0, minor = 0;
    if (!presser || !XTestQueryExtension(presser->display(), &event, &error, &major, &minor)) {
        std::fprintf(stderr, "An X display with XTEST is needed (run under scripts/with-test-services.sh)\n");
        return 1;
    }
    if (platform::PulseAudioDeviceProvider().captureDevices().empty()) {
        std::fprintf(stderr, "No audio input is reachable\n");
        return 1;
    }
    const test::Player silence = test::playSilenceIntoTheTestSink();

    QTemporaryDir folder;
    TimedCapture capture;
    test::SystemRecorder system(folder.path(), QStringLiteral("vmic"), &capture);
    platform::X11HotKeyService hotKeys;
    HotkeyKit::HotkeyManager manager(hotKeys, platform::Scheduler::main(), platform::Clock::system(),
                                     [](const QString&) {});
    Clock::time_point actionAt;
    manager.registerHotkey(QStringLiteral("app.ondral.toggle-recording"),
                           HotkeyKit::Hotkey(HotkeyKit::KeyCode::R, HotkeyKit::ModifierSet::commandShift), [&] {
                               actionAt = Clock::now();
                               system.recorder.startRecording();
                           });

    Display* display = presser->display();
    const auto key = [display](KeySym symbol, bool down) {
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, symbol), down ? True : False, CurrentTime);
    };
    const auto press = [&]() -> std::optional<Press> {
        capture.forgetFirstBuffer();
        key(XK_Super_L, true);
        key(XK_Shift_L, true);
        XSync(display, False);
        const Clock::time_point pressedAt = Clock::now();
        key(XK_r, true);
        XFlush(display);
        key(XK_r, false);
        key(XK_Shift_L, false);
        key(XK_Super_L, false);
        XSync(display, False);
        if (!waitUntil([&] { return capture.firstBuffer().has_value(); }, std::chrono::seconds(5)))
            return std::nullopt;
        const Press timed{milliseconds(actionAt - pressedAt), milliseconds(*capture.firstBuffer() - pressedAt)};
        waitUntil([&] { return system.recorder.isRecording(); }, std::chrono::seconds(2));
        QFuture<void> cancelled = system.recorder.cancelRecording();
        waitUntil([&] { return cancelled.isFinished(); }, std::chrono::seconds(2));
        waitUntil([] { return false; }, std::chrono::milliseconds(300));
        return timed;
    };

    const std::optional<Press> warmUp = press();
    if (!warmUp) {
        std::fprintf(stderr, "No audio arrived after the warm-up press\n");
        return 1;
    }
    std::vector<double> toAction;
    std::vector<double> toFirstBuffer;
    std::vector<double> capturing;
    for (int i = 0; i < presses; ++i) {
        const std::optional<Press> timed = press();
        if (!timed) {
            std::fprintf(stderr, "No audio arrived after press %d\n", i + 1);
            return 1;
        }
        toAction.push_back(timed->toAction);
        toFirstBuffer.push_back(timed->toFirstBuffer);
        capturing.push_back(timed->toFirstBuffer - timed->toAction);
    }

    std::printf("key press -> first buffer, %d presses, %s(warm-up press %.1f ms):\n", presses,
                qPrintable(serverName()), warmUp->toFirstBuffer);
    report("press -> first buffer", toFirstBuffer);
    report("press -> hot-key action", toAction);
    report("action -> first buffer", capturing);
    return 0;
}
