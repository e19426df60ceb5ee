// How long paste() takes with a 1920x1080 image on the clipboard, owned by
// another X client (the tests' paste target, started anew for each run, as
// when the user has just copied an image), and how long after the call the
// dictated text goes on the clipboard: the wait for the backup of the
// image, which the other client encodes while this process's main loop runs
// on. Run it on an X11 display, e.g. through scripts/with-test-services.sh:
//
//   QT_QPA_PLATFORM=xcb ondral_paste_bench [screenshot|photo] [runs]
//
// "screenshot" (the default) is mostly flat areas and text; "photo" is busy
// everywhere, which makes the owner's PNG encoding several times slower.
// Reports the median and the worst of the runs.
#include "core/AppSettings.h"
#include "dictation/PasteClient.h"
#include "platform/InMemoryUserDefaults.h"
#include "platform/fake/FakeLoginItems.h"
#include "platform/fake/ForwardingPasteboard.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMimeData>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace ondral;

namespace {

// The application's clipboard, noting when the dictated text goes on it.
class TimedPasteboard final : public platform::fake::ForwardingPasteboard {
public:
    void setContents(const platform::PasteboardContents& contents, HandedOver onHandedOver = {}) override
    {
        if (!written)
            written = clock.elapsed();
        ForwardingPasteboard::setContents(contents, std::move(onHandedOver));
    }

    QElapsedTimer clock;
    std::optional<qint64> written;
};

void report(const char* what, std::vector<qint64> times)
{
    std::sort(times.begin(), times.end());
    std::printf("  %s: median %lld ms, worst %lld ms\n", what, static_cast<long long>(times[times.size() / 2]),
                static_cast<long long>(times.back()));
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    const QString kind = arguments.value(1, QStringLiteral("screenshot"));
    const int runs = std::max(1, arguments.value(2, QStringLiteral("20")).toInt());

    platform::InMemoryUserDefaults defaults;
    platform::fake::FakeLoginItems loginItems;
    AppSettings settings(defaults, loginItems, QStringLiteral("com.tessaro.Ondral.bench"));
    settings.setRestoreClipboardAfterPaste(true);

    std::vector<qint64> times;
    std::vector<qint64> onClipboard;
    for (int run = 0; run < runs; ++run) {
        QProcess owner;
        owner.start(QStringLiteral(ONDRAL_PASTE_TARGET));
        QByteArray said;
        const auto hears = [&](const char* word) {
            while (!said.contains(word) && owner.waitForReadyRead(10000))
                said += owner.readAll();
            return said.contains(word);
        };
        if (!hears("ready")) {
            std::fprintf(stderr, "the paste target did not start\n");
            return 1;
        }
        owner.write(kind == QLatin1String("photo") ? "own-image photo\n" : "own-image\n");
        if (!hears("owned")) {
            std::fprintf(stderr, "the paste target did not take the clipboard\n");
            return 1;
        }
        QElapsedTimer waited;
        waited.start();
        // Until this process sees the other client's image.
        while (QApplication::clipboard()->ownsClipboard() || !QApplication::clipboard()->mimeData()->hasImage()) {
            if (waited.elapsed() > 10000) {
                std::fprintf(stderr, "the other client's image never showed\n");
                return 1;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }

        // A client per run, gone before its key press: only the backup is measured.
        TimedPasteboard pasteboard;
        PasteServices system = PasteServices::system();
        ClipboardPasteClient client(settings, {pasteboard, system.keys, system.accessibility, system.notifications,
                                               system.scheduler, system.workspace, system.hotKeys});
        pasteboard.clock.start();
        client.paste(QStringLiteral("dictated"));
        times.push_back(pasteboard.clock.elapsed());
        // Waits without spinning, which would take the processor from the other client.
        QTimer deadline;
        deadline.setSingleShot(true);
        deadline.start(10000);
        while (!pasteboard.written && deadline.isActive())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        if (!pasteboard.written) {
            std::fprintf(stderr, "the dictated text never went on the clipboard\n");
            return 1;
        }
        onClipboard.push_back(*pasteboard.written);
        owner.kill();
        owner.waitForFinished();
    }

    std::printf("A 1920x1080 %s image on another client's clipboard, %d runs:\n", qPrintable(kind), runs);
    report("paste() returns after", times);
    report("the text is on the clipboard after (the backup's wait)", onClipboard);
    return 0;
}
