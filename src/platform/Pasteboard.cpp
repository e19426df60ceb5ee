#include "platform/Pasteboard.h"

#include "platform/linux/X11Display.h"
#include "platform/linux/X11SelectionReader.h"
#include "platform/linux/XcbConnection.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPointer>
#include <QPromise>
#include <QSet>
#include <QThreadPool>

#include <memory>
#include <variant>

namespace ondral::platform {

namespace {

const QString kPlainText = QStringLiteral("text/plain");
// Qt's in-process image format: held as an image, copied as PNG bytes.
const QString kQtImage = QStringLiteral("application/x-qt-image");
const QString kPng = QStringLiteral("image/png");

// Targets of the X selection protocol itself, which Qt lists among the formats
// of another application's clipboard, and targets that name resources of the
// X server: the owner answers them, they are no data.
bool isNoData(const QString& format)
{
    static const QSet<QString> targets{
        QStringLiteral("TARGETS"),          QStringLiteral("MULTIPLE"), QStringLiteral("TIMESTAMP"),
        QStringLiteral("SAVE_TARGETS"),     QStringLiteral("DELETE"),   QStringLiteral("INSERT_SELECTION"),
        QStringLiteral("INSERT_PROPERTY"),  QStringLiteral("BITMAP"),   QStringLiteral("PIXMAP"),
        QStringLiteral("DRAWABLE"),
    };
    return targets.contains(format);
}

bool isImage(const QString& format)
{
    return format.startsWith(QLatin1String("image/")) || format == kQtImage;
}

// The one image format worth copying: PNG (lossless, with transparency)
// where offered, else the first image format (owners list their best first);
// Qt's own image format only when nothing else is offered, as for an image
// set in this process.
std::optional<QString> richestImageFormat(const QStringList& formats)
{
    if (formats.contains(kPng))
        return kPng;
    for (const QString& format : formats) {
        if (format.startsWith(QLatin1String("image/")))
            return format;
    }
    if (formats.contains(kQtImage))
        return kQtImage;
    return std::nullopt;
}

// Whether the clipboard makes `format` from another format it offers: the
// plain text in a named encoding ("text/plain;charset=utf-8") beside the
// plain text, any image format beside the richest one.
bool isDerived(const QString& format, const QStringList& formats, const std::optional<QString>& image)
{
    if (format.startsWith(kPlainText + QLatin1Char(';')))
        return formats.contains(kPlainText);
    return isImage(format) && format != image;
}

// Of the formats a clipboard offers, those to copy: each kind of content
// once, in the owner's order.
QStringList formatsToCopy(const QStringList& formats)
{
    const std::optional<QString> image = richestImageFormat(formats);
    QStringList copied;
    for (const QString& format : formats) {
        if (!isNoData(format) && !isDerived(format, formats, image) && !copied.contains(format))
            copied.append(format);
    }
    return copied;
}

// X targets that give the plain text in an X encoding: they stand for the
// plain text when choosing what to copy.
bool isXText(const QString& target)
{
    static const QSet<QString> encodings{QStringLiteral("UTF8_STRING"), QStringLiteral("STRING"),
                                         QStringLiteral("TEXT"), QStringLiteral("COMPOUND_TEXT")};
    return encodings.contains(target);
}

// The plain text of another X client's clipboard as UTF-8, from the first
// target that gives it in UTF-8 or Latin-1; nothing when it offers neither.
std::optional<X11SelectionReader::Data> readXText(X11SelectionReader& reader, const QStringList& targets)
{
    std::optional<X11SelectionReader::Data> text;
    for (const QString& target : {QStringLiteral("UTF8_STRING"), QStringLiteral("text/plain;charset=utf-8"), kPlainText}) {
        if (!targets.contains(target))
            continue;
        text = reader.read(target);
        // Only a refusal leaves time to ask for another target.
        if (text != X11SelectionReader::Data(PasteboardCopy::Reason::Refused))
            return text;
    }
    if (targets.contains(QStringLiteral("STRING"))) {
        text = reader.read(QStringLiteral("STRING"));
        if (const auto* latin1 = std::get_if<QByteArray>(&*text))
            return QString::fromLatin1(*latin1).toUtf8();
    }
    return text;
}

// Another X client's clipboard, as contents() copies it: each kind of
// content once, as much of it as the owner gives in time. Blocking (see
// X11SelectionReader).
PasteboardCopy readXClipboard(X11SelectionReader& reader)
{
    const QStringList targets = reader.targets();
    QStringList formats;
    for (const QString& target : targets)
        formats.append(isXText(target) ? kPlainText : target);
    PasteboardCopy copy;
    for (const QString& format : formatsToCopy(formats)) {
        const std::optional<X11SelectionReader::Data> data =
            format == kPlainText ? readXText(reader, targets) : reader.read(format);
        if (!data)
            continue;
        if (const auto* reason = std::get_if<PasteboardCopy::Reason>(&*data))
            copy.missing.append({format, *reason});
        else if (const QByteArray& bytes = std::get<QByteArray>(*data); !bytes.isEmpty())
            copy.contents.items.append({format, bytes});
    }
    return copy;
}

// Whether a window of this connection owns the X clipboard, as the X server
// knows it: the owner itself is not asked. A client's windows all have ids
// in the range the server gave its connection.
bool ownsXClipboard(xcb_connection_t* connection)
{
    const xcb_window_t owner = selectionOwner(connection, internAtom(connection, "CLIPBOARD"));
    const xcb_setup_t* setup = xcb_get_setup(connection);
    return owner != XCB_WINDOW_NONE && (owner & ~setup->resource_id_mask) == setup->resource_id_base;
}

QByteArray pngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QClipboard* clipboard()
{
    return QGuiApplication::clipboard();
}

// Contents this process puts on a selection. Every request another
// application makes for them reaches retrieveData(), which is how a hand-over
// is seen. An image is also offered as Qt's image, from which Qt makes any
// other image encoding a requester asks for.
class ServedMimeData final : public QMimeData {
public:
    ServedMimeData(PasteboardContents contents, Pasteboard::HandedOver onHandedOver)
        : contents_(std::move(contents)), onHandedOver_(std::move(onHandedOver))
    {
        for (const PasteboardContents::Item& item : contents_.items) {
            setData(item.mimeType, item.data);
            if (!image_ && isImage(item.mimeType))
                image_ = item.data;
        }
    }

    // Read here without counting as a hand-over.
    const PasteboardContents& contents() const { return contents_; }

    QStringList formats() const override
    {
        QStringList formats = QMimeData::formats();
        if (image_ && !formats.contains(kQtImage))
            formats.append(kQtImage);
        return formats;
    }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override
    {
        if (onHandedOver_) {
            // Not from inside the request: the handler may replace these contents.
            QMetaObject::invokeMethod(QCoreApplication::instance(), onHandedOver_, Qt::QueuedConnection);
        }
        if (mimeType == kQtImage && image_) {
            if (type.id() == QMetaType::QByteArray)
                return *image_;
            return QImage::fromData(*image_);
        }
        return QMimeData::retrieveData(mimeType, type);
    }

private:
    PasteboardContents contents_;
    Pasteboard::HandedOver onHandedOver_;
    std::optional<QByteArray> image_;
};

}  // namespace

PasteboardContents PasteboardContents::fromString(const QString& text)
{
    return PasteboardContents{{Item{kPlainText, text.toUtf8()}}};
}

std::optional<QByteArray> PasteboardContents::data(const QString& mimeType) const
{
    for (const Item& item : items) {
        if (item.mimeType == mimeType)
            return item.data;
    }
    return std::nullopt;
}

std::optional<QString> PasteboardContents::string() const
{
    if (const auto bytes = data(kPlainText))
        return QString::fromUtf8(*bytes);
    return std::nullopt;
}

QString PasteboardCopy::describeMissing() const
{
    QStringList described;
    for (const Missing& left : missing) {
        QString why;
        switch (left.reason) {
        case Reason::Refused:
            why = QStringLiteral("its owner refused it");
            break;
        case Reason::NotSent:
            why = QStringLiteral("its owner did not send it in time");
            break;
        case Reason::CutOff:
            why = QStringLiteral("its owner had not sent all of it in time");
            break;
        case Reason::NotAsked:
            why = QStringLiteral("not asked for: the time was up");
            break;
        }
        described.append(QStringLiteral("%1 (%2)").arg(left.format, why));
    }
    return described.join(QStringLiteral(", "));
}

PasteboardReadError::PasteboardReadError(Kind kind) : kind_(kind), what_(description().toStdString()) {}

QString PasteboardReadError::description() const
{
    switch (kind_) {
    case Kind::NoAnswer:
        return QStringLiteral("The clipboard's owner did not answer in time");
    case Kind::Unreachable:
        break;
    }
    return QStringLiteral("The clipboard could not be reached");
}

QFuture<PasteboardCopy> Pasteboard::readContents() const
{
    return QtFuture::makeReadyFuture(PasteboardCopy{contents(), {}});
}

Pasteboard& Pasteboard::general()
{
    static QtPasteboard pasteboard;
    return pasteboard;
}

PasteboardContents QtPasteboard::contents() const
{
    const QMimeData* mime = clipboard()->mimeData(QClipboard::Clipboard);
    if (!mime)
        return {};
    if (const auto* own = dynamic_cast<const ServedMimeData*>(mime))
        return own->contents();

    // Each format of another application's clipboard is a transfer from it,
    // and an image is encoded anew for each: only what cannot be made again
    // from what is copied is asked for.
    PasteboardContents contents;
    for (const QString& format : formatsToCopy(mime->formats())) {
        if (format == kQtImage) {
            // An image set in this process has no bytes of its own.
            const QByteArray png = pngBytes(qvariant_cast<QImage>(mime->imageData()));
            if (!png.isEmpty())
                contents.items.append({kPng, png});
            continue;
        }
        const QByteArray data = mime->data(format);
        if (!data.isEmpty())
            contents.items.append({format, data});
    }
    return contents;
}

QFuture<PasteboardCopy> QtPasteboard::readContents() const
{
    // Without an X display nothing is to be waited on. With one, even
    // contents of this process are read over X: whether this process still
    // owns the clipboard is known for sure only to the X server.
    Display* display = qtX11Display();
    if (!display)
        return Pasteboard::readContents();

    auto promise = std::make_shared<QPromise<PasteboardCopy>>();
    promise->start();
    QThreadPool::globalInstance()->start([promise, name = displayName(display), answerTimeout = answerTimeout_,
                                          dataTimeout = dataTimeout_, app = QPointer(QCoreApplication::instance())] {
        std::optional<PasteboardCopy> copy;
        std::exception_ptr error;
        try {
            X11SelectionReader reader(name, answerTimeout, dataTimeout, [&] { return promise->isCanceled(); });
            copy = readXClipboard(reader);
        } catch (...) {
            error = std::current_exception();
        }
        // Finished on the main thread, where continuations of the future expect to run.
        QMetaObject::invokeMethod(
            app,
            [promise, copy = std::move(copy), error] {
                if (copy)
                    promise->addResult(*copy);
                else
                    promise->setException(error);
                promise->finish();
            },
            Qt::QueuedConnection);
    });
    return promise->future();
}

std::optional<QString> QtPasteboard::string() const
{
    const QMimeData* mime = clipboard()->mimeData(QClipboard::Clipboard);
    if (const auto* own = dynamic_cast<const ServedMimeData*>(mime))
        return own->contents().string();
    if (!mime || !mime->hasText())
        return std::nullopt;
    return mime->text();
}

bool QtPasteboard::holdsOwnText(const QString& text) const
{
    // Reading another application's clipboard waits for that application,
    // which may be busy or stuck: on X11 the server says whether it is ours.
    if (xcb_connection_t* connection = qtXcbConnection(); connection && !ownsXClipboard(connection))
        return false;
    // Only what this process put there is read, here and not over X.
    const auto* own = dynamic_cast<const ServedMimeData*>(clipboard()->mimeData(QClipboard::Clipboard));
    return own && own->contents().string() == text;
}

void QtPasteboard::setContents(const PasteboardContents& contents, HandedOver onHandedOver)
{
    // The clipboard takes ownership.
    clipboard()->setMimeData(new ServedMimeData(contents, std::move(onHandedOver)), QClipboard::Clipboard);
}

void QtPasteboard::setPrimarySelection(const QString& text, HandedOver onHandedOver)
{
    if (!clipboard()->supportsSelection())
        return;
    clipboard()->setMimeData(new ServedMimeData(PasteboardContents::fromString(text), std::move(onHandedOver)),
                             QClipboard::Selection);
}

}  // namespace ondral::platform
