#pragma once

#include "platform/Pasteboard.h"

#include <QPromise>

#include <memory>

namespace ondral::platform::fake {

// A clipboard and primary selection in memory that count their writes.
// handOver() plays an application that reads what is on them, takeOver() one
// that copies. Reads of the clipboard are answered at once, or with
// `holdsReads` when the test says, and leave out the formats in `missing`.
class FakePasteboard final : public Pasteboard {
public:
    PasteboardContents contents() const override { return contents_; }
    QFuture<PasteboardCopy> readContents() const override
    {
        if (!holdsReads)
            return QtFuture::makeReadyFuture(PasteboardCopy{contents_, missing});
        heldRead_ = std::make_shared<QPromise<PasteboardCopy>>();
        heldRead_->start();
        return heldRead_->future();
    }
    std::optional<QString> string() const override { return contents_.string(); }
    bool holdsOwnText(const QString& text) const override { return own_ && string() == text; }
    void setContents(const PasteboardContents& contents, HandedOver onHandedOver = {}) override
    {
        contents_ = contents;
        own_ = true;
        onHandedOver_ = std::move(onHandedOver);
        ++writes;
    }
    // Another application copies `contents` (a clipboard manager: the same text).
    void takeOver(const PasteboardContents& contents)
    {
        contents_ = contents;
        own_ = false;
        onHandedOver_ = {};
    }
    void setPrimarySelection(const QString& text, HandedOver onHandedOver = {}) override
    {
        primarySelection = text;
        onSelectionHandedOver_ = std::move(onHandedOver);
    }

    // Another application reads the clipboard (or the primary selection).
    void handOver(bool primary = false) const
    {
        const HandedOver& handler = primary ? onSelectionHandedOver_ : onHandedOver_;
        if (handler)
            handler();
    }

    // Answers the read held last with what the clipboard holds now, or fails it.
    void answerRead(std::optional<PasteboardReadError> error = std::nullopt)
    {
        if (error)
            heldRead_->setException(std::make_exception_ptr(*error));
        else
            heldRead_->addResult(PasteboardCopy{contents_, missing});
        heldRead_->finish();
    }
    // Whether the read held last was cancelled.
    bool readCanceled() const { return heldRead_ && heldRead_->future().isCanceled(); }

    bool holdsReads = false;
    QList<PasteboardCopy::Missing> missing;
    int writes = 0;
    std::optional<QString> primarySelection;

private:
    mutable std::shared_ptr<QPromise<PasteboardCopy>> heldRead_;
    PasteboardContents contents_;
    bool own_ = true;
    HandedOver onHandedOver_;
    HandedOver onSelectionHandedOver_;
};

}  // namespace ondral::platform::fake
