#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace ondral::platform {

// Everything a clipboard holds: each format with its bytes, in the owner's order.
struct PasteboardContents {
    struct Item {
        QString mimeType;
        QByteArray data;
        friend bool operator==(const Item&, const Item&) = default;
    };
    QList<Item> items;

    // Contents of a single plain text.
    static PasteboardContents fromString(const QString& text);

    bool isEmpty() const { return items.isEmpty(); }
    // The bytes of a format, if present.
    std::optional<QByteArray> data(const QString& mimeType) const;
    // The plain text, if any.
    std::optional<QString> string() const;

    friend bool operator==(const PasteboardContents&, const PasteboardContents&) = default;
};

// The system clipboard ("general pasteboard"). Main thread only.
class Pasteboard {
public:
    virtual ~Pasteboard() = default;

    // A copy of every format the clipboard holds now (empty when it holds nothing).
    virtual PasteboardContents contents() const = 0;
    // The plain text the clipboard holds now, if any.
    virtual std::optional<QString> string() const = 0;
    // Replaces everything on the clipboard with `contents`.
    virtual void setContents(const PasteboardContents& contents) = 0;

    // The application's clipboard.
    static Pasteboard& general();
};

// QClipboard's clipboard mode. On X11 the clipboard is served by its owner:
// the contents this process writes are available to other applications only
// while its event loop runs.
class QtPasteboard final : public Pasteboard {
public:
    PasteboardContents contents() const override;
    std::optional<QString> string() const override;
    void setContents(const PasteboardContents& contents) override;
};

}  // namespace ondral::platform
