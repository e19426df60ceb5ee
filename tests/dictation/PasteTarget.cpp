// A text field in a window of its own: the application a paste goes into.
// Prints "ready" once the field has the keyboard focus and "text <base64>"
// whenever its text changes. On "own-clipboard" it puts rich contents on the
// clipboard ("owned"); on "read-clipboard" it prints the bytes of each of
// those formats the clipboard holds now ("clipboard <format> <base64>" lines,
// then "end").
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {

const QStringList kFormats{QStringLiteral("text/plain"), QStringLiteral("text/html"),
                           QStringLiteral("application/x-ondral-test")};

void say(const QString& line)
{
    std::fprintf(stdout, "%s\n", qPrintable(line));
    std::fflush(stdout);
}

QString base64(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLineEdit field;
    field.setWindowTitle(QStringLiteral("ondral paste target"));
    field.resize(400, 40);
    field.show();
    field.activateWindow();
    field.setFocus();
    QObject::connect(&field, &QLineEdit::textChanged, [](const QString& text) { say("text " + base64(text.toUtf8())); });

    QTimer focusWatch;
    QObject::connect(&focusWatch, &QTimer::timeout, [&] {
        if (field.isActiveWindow() && field.hasFocus()) {
            focusWatch.stop();
            say(QStringLiteral("ready"));
        } else {
            field.activateWindow();
        }
    });
    focusWatch.start(20);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            app.quit();
            return;
        }
        for (const QByteArray& command : QByteArray(buffer, n).split('\n')) {
            if (command == "own-clipboard") {
                auto* mime = new QMimeData;
                mime->setText(QStringLiteral("the user's own ✓"));
                mime->setHtml(QStringLiteral("<b>the user's own</b>"));
                mime->setData(kFormats[2], QByteArray("\0\1\2custom", 9));
                QApplication::clipboard()->setMimeData(mime);
                say(QStringLiteral("owned"));
            } else if (command == "read-clipboard") {
                const QMimeData* mime = QApplication::clipboard()->mimeData();
                for (const QString& format : kFormats) {
                    if (mime && mime->hasFormat(format))
                        say("clipboard " + format + " " + base64(mime->data(format)));
                }
                say(QStringLiteral("end"));
            }
        }
    });
    return QApplication::exec();
}
