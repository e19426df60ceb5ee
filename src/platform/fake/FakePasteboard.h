#pragma once

#include "platform/Pasteboard.h"

namespace ondral::platform::fake {

// A clipboard in memory that counts its writes.
class FakePasteboard final : public Pasteboard {
public:
    PasteboardContents contents() const override { return contents_; }
    std::optional<QString> string() const override { return contents_.string(); }
    void setContents(const PasteboardContents& contents) override
    {
        contents_ = contents;
        ++writes;
    }

    int writes = 0;

private:
    PasteboardContents contents_;
};

}  // namespace ondral::platform::fake
