#pragma once

#include "platform/Pasteboard.h"

namespace ondral::platform::fake {

// Hands every call on to another pasteboard (the real clipboard in X11 tests
// and benches); subclasses override the calls they watch or change.
class ForwardingPasteboard : public Pasteboard {
public:
    explicit ForwardingPasteboard(Pasteboard& real = Pasteboard::general()) : real_(real) {}

    PasteboardContents contents() const override { return real_.contents(); }
    QFuture<PasteboardCopy> readContents() const override { return real_.readContents(); }
    std::optional<QString> string() const override { return real_.string(); }
    bool holdsOwnText(const QString& text) const override { return real_.holdsOwnText(text); }
    void setContents(const PasteboardContents& contents, HandedOver onHandedOver = {}) override
    {
        real_.setContents(contents, std::move(onHandedOver));
    }
    void setPrimarySelection(const QString& text, HandedOver onHandedOver = {}) override
    {
        real_.setPrimarySelection(text, std::move(onHandedOver));
    }

private:
    Pasteboard& real_;
};

}  // namespace ondral::platform::fake
