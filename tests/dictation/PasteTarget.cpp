// A text field in a window of its own: the application a paste goes into.
// Prints "ready" once the field has the keyboard focus and "text <base64>"
// whenever its text changes. Commands, one a line:
//   own-clipboard    puts rich contents on the clipboard ("owned")
//   own-image [photo] puts a 1920x1080 image on the clipboard ("owned
//                    <checksum of its pixels>"): a screenshot (flat areas and
//                    text), or with "photo" one busy everywhere
//   own-large <MiB>  puts the rich contents on the clipboard with that much
//                    data in the custom format ("owned <checksum of it>")
//   serve-after <ms> answers each request for the data it puts on the
//                    clipboard from now on only that long after it came, like
//                    a busy application ("serving slowly")
//   read-clipboard   prints the bytes of each of the rich formats the
//                    clipboard holds now ("clipboard <format> <base64>"
//                    lines, then "end")
//   served           prints the formats asked of what it put on the
//                    clipboard, in order ("served <format> ...")
//   answered         prints when it began and ended each of those answers,
//                    in microseconds of the system's monotonic clock
//                    ("answered <begin>-<end> ...")
//   read-image       prints the clipboard's image ("image <width> <height>
//                    <checksum of its pixels>", or "image none")
//   window           prints the X window of the field ("window <id>")
//   paste-after <ms> pastes that long after each paste key, like a busy
//                    application
//   ignore-paste     takes the next paste key for nothing, as an application
//                    does that reads another command in it ("ignored" then)
// Started with "--class <name>" its window has that class; with
// "--terminal xterm" or "--terminal modern" it pastes like a terminal
// emulator: Ctrl+V types the control character, and the paste key is
// Shift+Insert (the primary selection) or Ctrl+Shift+V (the clipboard).
#include <QApplication>
#include <QClipboard>
#include <QCryptographicHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMimeData>
#include <QPainter>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <chrono>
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

// What a screenshot holds (a title bar, a sidebar and lines of text), or a
// picture with detail everywhere, which takes far longer to encode as PNG.
QImage largeImage(bool photo)
{
    QImage image(1920, 1080, QImage::Format_ARGB32);
    QPainter painter(&image);
    QLinearGradient background(0, 0, 1920, 1080);
    background.setColorAt(0, QColor(245, 245, 248));
    background.setColorAt(1, QColor(200, 210, 235));
    painter.fillRect(image.rect(), background);
    if (photo) {
        QRandomGenerator random(7);
        for (int i = 0; i < 4000; ++i) {
            painter.setPen(QColor::fromRgb(random.generate()));
            painter.drawText(random.bounded(1900), random.bounded(1080), QStringLiteral("busy detail"));
        }
        return image;
    }
    painter.fillRect(QRect(0, 0, 1920, 40), QColor(50, 50, 60));
    painter.fillRect(QRect(0, 40, 300, 1040), QColor(220, 225, 230));
    painter.setPen(Qt::black);
    for (int y = 60; y < 1080; y += 18)
        painter.drawText(320, y, QStringLiteral("The quick brown fox jumps over the lazy dog, line %1 of a document").arg(y));
    return image;
}

QString checksum(QByteArrayView bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(16));
}

QString checksum(const QImage& image)
{
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    return checksum(QByteArrayView(pixels.constBits(), pixels.sizeInBytes()));
}

// Microseconds of the monotonic clock, which every process on the machine shares.
qint64 monotonicMicroseconds()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Contents put on the clipboard that note each format other clients ask
// for, and take their time to give it if told to.
class Served : public QMimeData {
public:
    Served(QStringList& served, QStringList& answered, int delayMs)
        : served_(served), answered_(answered), delayMs_(delayMs)
    {
    }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override
    {
        // Each transfer asks for its format's bytes first.
        if (type.id() == QMetaType::QByteArray) {
            served_.append(mimeType);
            const qint64 begin = monotonicMicroseconds();
            QThread::msleep(static_cast<unsigned long>(delayMs_));
            answered_.append(QStringLiteral("%1-%2").arg(begin).arg(monotonicMicroseconds()));
        }
        return QMimeData::retrieveData(mimeType, type);
    }

private:
    QStringList& served_;
    QStringList& answered_;
    int delayMs_;
};

void ownRichContents(Served* mime, const QByteArray& custom = QByteArray("\0\1\2custom", 9))
{
    mime->setText(QStringLiteral("the user's own ✓"));
    mime->setHtml(QStringLiteral("<b>the user's own</b>"));
    mime->setData(kFormats[2], custom);
    QApplication::clipboard()->setMimeData(mime);
}

QByteArray noise(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(11);
    random.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    return bytes;
}

enum class Paste { Default, XTerm, ModernTerminal };

// Handles the paste keys the way the application it plays would.
class PasteKeys : public QObject {
public:
    PasteKeys(QLineEdit& field, Paste style) : field_(field), style_(style) {}
    int delayMs = 0;
    bool ignoresNext = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
        const bool ctrlV = key->key() == Qt::Key_V && modifiers == Qt::ControlModifier;
        const bool ctrlShiftV = key->key() == Qt::Key_V && modifiers == (Qt::ControlModifier | Qt::ShiftModifier);
        const bool shiftInsert = key->key() == Qt::Key_Insert && modifiers == Qt::ShiftModifier;
        if (ignoresNext && (ctrlV || ctrlShiftV || shiftInsert)) {
            ignoresNext = false;
            say(QStringLiteral("ignored"));
            return true;
        }
        if (style_ == Paste::XTerm || style_ == Paste::ModernTerminal) {
            if (ctrlV) {
                field_.insert(QStringLiteral("\x16"));
                return true;
            }
            if (style_ == Paste::XTerm && shiftInsert) {
                field_.insert(QApplication::clipboard()->text(QClipboard::Selection));
                return true;
            }
            if (style_ == Paste::ModernTerminal && ctrlShiftV) {
                field_.insert(QApplication::clipboard()->text(QClipboard::Clipboard));
                return true;
            }
            return ctrlShiftV || shiftInsert;
        }
        if (delayMs > 0 && ctrlV) {
            QTimer::singleShot(delayMs, &field_, [this] { field_.paste(); });
            return true;
        }
        return false;
    }

private:
    QLineEdit& field_;
    Paste style_;
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    Paste style = Paste::Default;
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--class"))
            QApplication::setApplicationName(arguments[i + 1]);
        if (arguments[i] == QLatin1String("--terminal"))
            style = arguments[i + 1] == QLatin1String("xterm") ? Paste::XTerm : Paste::ModernTerminal;
    }

    QLineEdit field;
    field.setWindowTitle(QStringLiteral("ondral paste target"));
    field.resize(400, 40);
    PasteKeys pasteKeys(field, style);
    field.installEventFilter(&pasteKeys);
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

    QStringList served;
    QStringList answered;
    int serveDelayMs = 0;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            app.quit();
            return;
        }
        for (const QByteArray& line : QByteArray(buffer, n).split('\n')) {
            const QList<QByteArray> words = line.split(' ');
            const QByteArray& command = words.front();
            if (command == "own-clipboard") {
                ownRichContents(new Served(served, answered, serveDelayMs));
                say(QStringLiteral("owned"));
            } else if (command == "own-large" && words.size() == 2) {
                const QByteArray large = noise(words[1].toLongLong() << 20);
                ownRichContents(new Served(served, answered, serveDelayMs), large);
                say(QStringLiteral("owned ") + checksum(large));
            } else if (command == "own-image") {
                const QImage image = largeImage(words.size() == 2 && words[1] == "photo");
                auto* mime = new Served(served, answered, serveDelayMs);
                mime->setImageData(image);
                QApplication::clipboard()->setMimeData(mime);
                say(QStringLiteral("owned ") + checksum(image));
            } else if (command == "read-clipboard") {
                const QMimeData* mime = QApplication::clipboard()->mimeData();
                for (const QString& format : kFormats) {
                    if (mime && mime->hasFormat(format))
                        say("clipboard " + format + " " + base64(mime->data(format)));
                }
                say(QStringLiteral("end"));
            } else if (command == "served") {
                say((QStringList{QStringLiteral("served")} + served).join(QLatin1Char(' ')));
            } else if (command == "answered") {
                say((QStringList{QStringLiteral("answered")} + answered).join(QLatin1Char(' ')));
            } else if (command == "read-image") {
                const QImage image = QApplication::clipboard()->image();
                say(image.isNull() ? QStringLiteral("image none")
                                   : QStringLiteral("image %1 %2 %3").arg(image.width()).arg(image.height()).arg(checksum(image)));
            } else if (command == "window") {
                say(QStringLiteral("window %1").arg(field.winId()));
            } else if (command == "serve-after" && words.size() == 2) {
                serveDelayMs = words[1].toInt();
                say(QStringLiteral("serving slowly"));
            } else if (command == "paste-after" && words.size() == 2) {
                pasteKeys.delayMs = words[1].toInt();
                say(QStringLiteral("delaying"));
            } else if (command == "ignore-paste") {
                pasteKeys.ignoresNext = true;
                say(QStringLiteral("ignoring"));
            }
        }
    });
    return QApplication::exec();
}
