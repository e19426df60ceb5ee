// The running application, measured from outside as a user meets it.
//
//   scripts/with-test-services.sh build-bench/bench/ondral_app_bench
//
// Installs the build into a folder of its own, points it at the loopback
// backend and starts it; a tone plays into the virtual microphone at low
// latency the whole time (at its default latency the null sink renders up to
// 2 s ahead, and the figures would measure the test rig). Then:
// 1. idle resident memory after start-up, and the CPU time used over 60 s idle;
// 2. 20 dictations by the toggle shortcut through XTest: from each key press
//    to the overlay on screen (its window mapped), and to the first captured
//    audio (the recorder logs "Recording started" once the first buffer has
//    arrived), median and worst;
// 3. resident memory after 10 and after 20 of those dictations;
// 4. three 60 s dictations: from the stop key press to the last byte of the
//    "transcribe" request at the backend.
#include "app/StagedApplication.h"
#include "platform/linux/JsonFileUserDefaults.h"
#include "support/LoopbackHttpStub.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QtEndian>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

using namespace ondral;
using namespace std::chrono_literals;

namespace {

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// Resident memory in KiB, from /proc.
long residentKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// User and system CPU time in seconds, from /proc.
double cpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    stat.open(QIODevice::ReadOnly);
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
}

// The wall-clock time of the first "Recording started" line after `from` characters of output.
std::optional<qint64> recordingStartedAt(const QString& output, qsizetype from)
{
    static const QRegularExpression line(
        QStringLiteral("(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}) app\\.ondral\\.recording info: Recording started"));
    const QRegularExpressionMatch match = line.match(output, from);
    if (!match.hasMatch())
        return std::nullopt;
    return QDateTime::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toMSecsSinceEpoch();
}

// The median, worst and every one of 20 latencies.
void printLatencies(const char* what, std::vector<qint64> latencies)
{
    std::sort(latencies.begin(), latencies.end());
    std::printf("%s, 20 presses: median %lld ms, worst %lld ms (all:", what,
                static_cast<long long>((latencies[9] + latencies[10]) / 2), static_cast<long long>(latencies.back()));
    for (const qint64 latency : latencies)
        std::printf(" %lld", static_cast<long long>(latency));
    std::printf(")\n");
}

// A 440 Hz tone of `seconds` as 16 kHz mono 16-bit samples.
QByteArray tone(int seconds)
{
    QByteArray pcm(16000 * seconds * 2, Qt::Uninitialized);
    for (int i = 0; i < 16000 * seconds; ++i) {
        const auto sample = qint16(8000 * std::sin(2 * std::numbers::pi * 440 * i / 16000.0));
        qToLittleEndian(sample, pcm.data() + 2 * i);
    }
    return pcm;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    test::XTestKeyboard keyboard;
    if (!keyboard.usable()) {
        std::fprintf(stderr, "needs an X display with XTEST (run through scripts/with-test-services.sh)\n");
        return 1;
    }

    test::LoopbackHttpStub backend;
    backend.setHandler([](const test::RecordedRequest& request) {
        if (request.path() == "/functions/v1/transcribe")
            return test::StubResponse::json(200, R"({"text":"please send the report","language":"en"})");
        return test::StubResponse::reply(404);
    });
    test::StagedApplication staged;
    if (!staged.ok()) {
        std::fprintf(stderr, "install failed:\n%s\n", staged.installLog().constData());
        return 1;
    }
    // Vocabulary off: the figures are the recording's and the upload's.
    staged.writeSettings(platform::JsonFileUserDefaults::encode(
        {{"onboardingCompleted", true}, {"vocabularyEnabled", false}, {"restoreClipboardAfterPaste", false}}));
    staged.setInfo("SUPABASE_URL", backend.url().toString());

    QFile toneFile(staged.home("tone.raw"));
    toneFile.open(QIODevice::WriteOnly);
    toneFile.write(tone(400));
    toneFile.close();
    QProcess player;
    player.start("pacat", {"--raw", "--format=s16le", "--rate=16000", "--channels=1", "--latency-msec=20",
                           "--device=vsink", toneFile.fileName()});

    test::ApplicationRun ondral(staged);
    if (!ondral.waitForOutput("Shortcuts initialized successfully")) {
        std::fprintf(stderr, "did not start:\n%s\n", qPrintable(ondral.output()));
        return 1;
    }
    const qint64 pid = ondral.processId();
    test::waitUntil([] { return false; }, 3s);
    std::printf("Idle resident memory after start-up: %.1f MiB\n", residentKiB(pid) / 1024.0);
    const double cpuBefore = cpuSeconds(pid);
    test::waitUntil([] { return false; }, 60s);
    std::printf("CPU time over 60 s idle: %.3f s (%.3f %%)\n", cpuSeconds(pid) - cpuBefore,
                (cpuSeconds(pid) - cpuBefore) / 60.0 * 100.0);

    std::vector<qint64> latencies;
    std::vector<qint64> overlayLatencies;
    for (int i = 0; i < 20; ++i) {
        // The last dictation's overlay closes a moment after its text came.
        test::waitUntil([&] { return !keyboard.showsWindowOf(pid); }, 5s);
        const qsizetype seen = ondral.output().size();
        const int requestsBefore = backend.requestCount();
        const qint64 pressed = nowMs();
        keyboard.pressToggle();
        // Looked for without turning the event loop: the output waits in its pipe meanwhile.
        while (!keyboard.showsWindowOf(pid) && nowMs() - pressed < 5000)
            usleep(200);
        overlayLatencies.push_back(nowMs() - pressed);
        std::optional<qint64> started;
        test::waitUntil([&] { return (started = recordingStartedAt(ondral.output(), seen)).has_value(); }, 5s);
        if (!started) {
            std::fprintf(stderr, "press %d: no recording\n%s\n", i + 1, qPrintable(ondral.output().mid(seen)));
            return 1;
        }
        latencies.push_back(*started - pressed);
        test::waitUntil([] { return false; }, 1200ms);
        keyboard.pressToggle();
        test::waitUntil([&] { return backend.requestCount() > requestsBefore; }, 10s);
        test::waitUntil([] { return false; }, 500ms);
        if (i == 9) {
            test::waitUntil([] { return false; }, 3s);
            std::printf("Idle resident memory after 10 dictations: %.1f MiB\n", residentKiB(pid) / 1024.0);
        }
    }
    printLatencies("Key press to overlay shown", overlayLatencies);
    printLatencies("Key press to first captured audio", latencies);
    test::waitUntil([] { return false; }, 3s);
    std::printf("Idle resident memory after 20 dictations: %.1f MiB\n", residentKiB(pid) / 1024.0);

    for (int i = 0; i < 3; ++i) {
        const int requestsBefore = backend.requestCount();
        keyboard.pressToggle();
        test::waitUntil([] { return false; }, 60s);
        const qint64 pressed = nowMs();
        keyboard.pressToggle();
        if (!test::waitUntil([&] { return backend.requestCount() > requestsBefore; }, 30s)) {
            std::fprintf(stderr, "no transcribe request\n%s\n", qPrintable(ondral.output()));
            return 1;
        }
        const test::RecordedRequest request = backend.requests().back();
        std::printf("60 s dictation %d: stop press to the request's last byte %lld ms (%lld KiB)\n", i + 1,
                    static_cast<long long>(request.receivedAt.toMSecsSinceEpoch() - pressed),
                    static_cast<long long>(request.body.size() / 1024));
        test::waitUntil([] { return false; }, 1s);
    }
    std::printf("Idle resident memory at the end: %.1f MiB\n", residentKiB(pid) / 1024.0);

    player.kill();
    player.waitForFinished();
    return 0;
}
