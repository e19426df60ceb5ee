#include "platform/Pasteboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QSet>

namespace ondral::platform {

namespace {

const QString kPlainText = QStringLiteral("text/plain");
// Qt's in-process image format: held as an image, copied as PNG bytes.
const QString kQtImage = QStringLiteral("application/x-qt-image");

// Targets of the X selection protocol itself, which Qt lists among the formats
// of another application's clipboard; the owner answers them, they are no data.
bool isSelectionProtocolTarget(const QString& format)
{
    static const QSet<QString> targets{
        QStringLiteral("TARGETS"),          QStringLiteral("MULTIPLE"),         QStringLiteral("TIMESTAMP"),
        QStringLiteral("SAVE_TARGETS"),     QStringLiteral("DELETE"),           QStringLiteral("INSERT_SELECTION"),
        QStringLiteral("INSERT_PROPERTY"),
    };
    return targets.contains(format);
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

Pasteboard& Pasteboard::general()
{
    static QtPasteboard pasteboard;
    return pasteboard;
}

PasteboardContents QtPasteboard::contents() const
{
    PasteboardContents contents;
    const QMimeData* mime = clipboard()->mimeData(QClipboard::Clipboard);
    if (!mime)
        return contents;
    QSet<QString> seen;
    for (const QString& format : mime->formats()) {
        if (isSelectionProtocolTarget(format) || seen.contains(format))
            continue;
        seen.insert(format);
        QByteArray data = mime->data(format);
        // An image set in this process has no bytes of its own.
        if (format == kQtImage && data.isEmpty() && mime->hasImage())
            data = pngBytes(qvariant_cast<QImage>(mime->imageData()));
        if (!data.isEmpty())
            contents.items.append({format, data});
    }
    return contents;
}

std::optional<QString> QtPasteboard::string() const
{
    const QMimeData* mime = clipboard()->mimeData(QClipboard::Clipboard);
    if (!mime || !mime->hasText())
        return std::nullopt;
    return mime->text();
}

void QtPasteboard::setContents(const PasteboardContents& contents)
{
    auto* mime = new QMimeData;
    for (const PasteboardContents::Item& item : contents.items) {
        if (item.mimeType == kQtImage)
            mime->setImageData(QImage::fromData(item.data, "PNG"));
        else
            mime->setData(item.mimeType, item.data);
    }
    clipboard()->setMimeData(mime, QClipboard::Clipboard);  // takes ownership
}

}  // namespace ondral::platform
