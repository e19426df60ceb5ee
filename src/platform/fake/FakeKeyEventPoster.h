#pragma once

#include "platform/Accessibility.h"
#include "platform/KeyEventPoster.h"

#include <functional>
#include <vector>

namespace ondral::platform::fake {

// Records the key strokes it is asked to post.
class FakeKeyEventPoster final : public KeyEventPoster {
public:
    struct Stroke {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        friend bool operator==(const Stroke&, const Stroke&) = default;
    };

    bool postKeyStroke(Qt::Key key, Qt::KeyboardModifiers modifiers) override
    {
        strokes.push_back({key, modifiers});
        if (onPost)
            onPost();
        return succeeds;
    }

    std::vector<Stroke> strokes;
    bool succeeds = true;
    std::function<void()> onPost;  // runs at each post, after it is recorded
};

// Accessibility trust as the test sets it.
class FakeAccessibility final : public Accessibility {
public:
    bool isProcessTrusted() const override { return trusted; }
    bool trusted = true;
};

}  // namespace ondral::platform::fake
