#pragma once

#include "platform/Pasteboard.h"

namespace ondral::platform::fake {

// A clipboard and primary selection in memory that count their writes.
// handOver() plays an application that reads what is on them.
class FakePasteboard final : public Pasteboard {
public:
    PasteboardContents contents() const override { return contents_; }
    std::optional<QString> string() const override { return contents_.string(); }
    void setContents(const PasteboardContents& contents, HandedOver onHandedOver = {}) override
    {
        contents_ = contents;
        onHandedOver_ = std::move(onHandedOver);
        ++writes;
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

    int writes = 0;
    std::optional<QString> primarySelection;

private:
    PasteboardContents contents_;
    HandedOver onHandedOver_;
    HandedOver onSelectionHandedOver_;
};

}  // namespace ondral::platform::fake
