#pragma once

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QString>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <string>

namespace ondral::platform {

// What a clipboard holds: each format with its bytes, in the owner's order.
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

// What a read of another application's clipboard copied, and each format it
// had to leave out: the copy is made within a bound of time, and what its
// owner did not give by then is not waited for.
struct PasteboardCopy {
    // Why a format the clipboard offers is not in the copy.
    enum class Reason {
        // The owner refused to give it.
        Refused,
        // The owner did not send it in time.
        NotSent,
        // The owner had not sent all of it in time (a large format comes in
        // increments); the part it sent is not kept.
        CutOff,
        // It was not asked for: the time was up.
        NotAsked,
    };
    struct Missing {
        QString format;
        Reason reason;
        friend bool operator==(const Missing&, const Missing&) = default;
    };

    PasteboardContents contents;
    QList<Missing> missing;

    // "text/html (its owner did not send it in time), ...".
    QString describeMissing() const;

    friend bool operator==(const PasteboardCopy&, const PasteboardCopy&) = default;
};

// Why the clipboard could not be read.
class PasteboardReadError : public std::exception {
public:
    enum class Kind {
        // The application that owns the clipboard did not answer in time.
        NoAnswer,
        // The display's clipboard could not be reached.
        Unreachable,
    };

    explicit PasteboardReadError(Kind kind);

    Kind kind() const { return kind_; }
    // "The clipboard's owner did not answer in time", "The clipboard could not be reached".
    QString description() const;
    const char* what() const noexcept override { return what_.c_str(); }

private:
    Kind kind_;
    std::string what_;
};

// The system clipboard ("general pasteboard"). Main thread only.
class Pasteboard {
public:
    // Called each time another application is handed data of what this
    // process put on a selection, on a later turn of the main loop.
    using HandedOver = std::function<void()>;

    virtual ~Pasteboard() = default;

    // A copy of what the clipboard holds now, each kind of content once in
    // its richest form: one image (PNG where offered), the text, and every
    // other format (HTML, URI lists, application formats) as offered; forms
    // the clipboard derives from another (an image's other encodings, the
    // plain text's other encodings) are left out. Empty when it holds nothing.
    // Waits while another application hands its data over: see readContents().
    virtual PasteboardContents contents() const = 0;
    // The same copy, read without holding up the main thread while another
    // application hands its data over, with the formats it had to leave out.
    // The future finishes on the main thread (at once where nothing is to be
    // waited for), or fails with PasteboardReadError; cancelling it stops the
    // read.
    virtual QFuture<PasteboardCopy> readContents() const;
    // The plain text the clipboard holds now, if any.
    virtual std::optional<QString> string() const = 0;
    // Whether the clipboard still holds `text` as this process put it there
    // with setContents(): false once anything else has been copied since.
    // Unlike string(), never waits for another application's data.
    virtual bool holdsOwnText(const QString& text) const = 0;
    // Replaces everything on the clipboard with `contents`; `onHandedOver`
    // hears of every request for them until they are replaced.
    virtual void setContents(const PasteboardContents& contents, HandedOver onHandedOver = {}) = 0;
    // Puts `text` on the primary selection (what X11 applications paste with
    // the middle button or Shift+Insert), where the desktop has one.
    virtual void setPrimarySelection(const QString& text, HandedOver onHandedOver = {}) = 0;

    // The application's clipboard.
    static Pasteboard& general();
};

// QClipboard's clipboard and selection modes. On X11 a selection is served
// by its owner: the contents this process writes are available to other
// applications only while its event loop runs, and each request is seen.
// An image put back is offered in every encoding Qt can write, each made
// only when asked for. readContents() asks another application's clipboard
// for its data from a worker thread, over an X connection of its own; the
// owner must list its formats within `answerTimeout` (one that is stuck
// gives no answer at all), then give the formats it is asked for, all of
// them, within `dataTimeout` from then: it may have to make each first (an
// image is encoded for the asking), which for a large one takes a while, the
// more so on a busy machine. What it has not given by then is left out of the
// copy, and the rest kept.
// holdsOwnText() asks the X server who owns the clipboard, not the owner.
class QtPasteboard final : public Pasteboard {
public:
    static constexpr std::chrono::milliseconds kAnswerTimeout{2000};
    // Above the few seconds a busy machine may take to encode a large image,
    // and within what a user waits for a dictation to be pasted.
    static constexpr std::chrono::milliseconds kDataTimeout{5000};

    explicit QtPasteboard(std::chrono::milliseconds answerTimeout = kAnswerTimeout,
                          std::chrono::milliseconds dataTimeout = kDataTimeout)
        : answerTimeout_(answerTimeout), dataTimeout_(dataTimeout)
    {
    }

    PasteboardContents contents() const override;
    QFuture<PasteboardCopy> readContents() const override;
    std::optional<QString> string() const override;
    bool holdsOwnText(const QString& text) const override;
    void setContents(const PasteboardContents& contents, HandedOver onHandedOver = {}) override;
    void setPrimarySelection(const QString& text, HandedOver onHandedOver = {}) override;

private:
    std::chrono::milliseconds answerTimeout_;
    std::chrono::milliseconds dataTimeout_;
};

}  // namespace ondral::platform
