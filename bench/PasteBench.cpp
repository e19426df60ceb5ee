// How long paste() takes with a 1920x1080 image on the clipboard, owned by
// another X client (this program started again for each run). Run it on an X11
// display, e.g. through scripts/with-test-services.sh:
//
//   QT_QPA_PLATFORM=xcb ondral_paste_bench [screenshot|photo] [runs]
//
// "screenshot" (the default) is mostly flat areas and text; "photo" is busy
// everywhere, which makes the owner's PNG encoding (done while paste() waits
// for it) several times slower. Reports the median and the worst of the runs.
#include "core/AppSettings.h"
#include "dictation/PasteClient.h"
#include "platform/InMemoryUserDefaults.h"
#include "platform/fake/FakeLoginItems.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QImage>
#include <QLinearGradient>
#include <QMimeData>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace ondral;

namespace {

QImage makeImage(const QString& kind)
{
    QImage image(1920, 1080, QImage::Format_ARGB32);
    QPainter painter(&image);
    QLinearGradient background(0, 0, 1920, 1080);
    background.setColorAt(0, QColor(245, 245, 248));
    background.setColorAt(1, QColor(200, 210, 235));
    painter.fillRect(image.rect(), background);
    if (kind == QLatin1String("photo")) {
        QRandomGenerator random(7);
        for (int i = 0; i < 4000; ++i) {
            painter.setPen(QColor::fromRgb(random.generate()));
            painter.drawText(random.bounded(1900), random.bounded(1080), QStringLiteral("busy detail"));
        }
    } else {
        painter.fillRect(QRect(0, 0, 1920, 40), QColor(50, 50, 60));
        painter.fillRect(QRect(0, 40, 300, 1040), QColor(220, 225, 230));
        painter.setPen(Qt::black);
        for (int y = 60; y < 1080; y += 18)
            painter.drawText(320, y, QStringLiteral("The quick brown fox jumps over the lazy dog, line %1").arg(y));
    }
    return image;
}

// The other client: takes the clipboard with the image and serves it.
int own(const QString& kind)
{
    QApplication::clipboard()->setImage(makeImage(kind));
    std::printf("owned\n");
    std::fflush(stdout);
    return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.value(1) == QLatin1String("--own"))
        return own(arguments.value(2));
    const QString kind = arguments.value(1, QStringLiteral("screenshot"));
    const int runs = arguments.value(2, QStringLiteral("20")).toInt();

    platform::InMemoryUserDefaults defaults;
    platform::fake::FakeLoginItems loginItems;
    AppSettings settings(defaults, loginItems, QStringLiteral("com.tessaro.Ondral.bench"));
    settings.setRestoreClipboardAfterPaste(true);

    std::vector<qint64> times;
    for (int run = 0; run < runs; ++run) {
        // A new owner each time, as when the user has just copied an image.
        QProcess owner;
        owner.start(QApplication::applicationFilePath(), {QStringLiteral("--own"), kind});
        if (!owner.waitForReadyRead(10000)) {
            std::fprintf(stderr, "the other client did not take the clipboard\n");
            return 1;
        }
        QElapsedTimer waited;
        waited.start();
        while (QApplication::clipboard()->ownsClipboard() || !QApplication::clipboard()->mimeData()->hasImage()) {
            if (waited.elapsed() > 5000) {
                std::fprintf(stderr, "the other client's image never showed\n");
                return 1;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }

        // A client per run, gone before its key press: only paste() is measured.
        ClipboardPasteClient client(settings);
        QElapsedTimer timer;
        timer.start();
        client.paste(QStringLiteral("dictated"));
        times.push_back(timer.elapsed());
        owner.kill();
        owner.waitForFinished();
    }

    std::sort(times.begin(), times.end());
    std::printf("paste() with a 1920x1080 %s image on another client's clipboard, %d runs: median %lld ms, worst %lld ms\n",
                qPrintable(kind), runs, static_cast<long long>(times[times.size() / 2]),
                static_cast<long long>(times.back()));
    return 0;
}
