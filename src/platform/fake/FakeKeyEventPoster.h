#pragma once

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

    bool anyKeyHeld() const override { return keyHeld; }

    std::vector<Stroke> strokes;
    bool succeeds = true;
    bool keyHeld = false;
    std::function<void()> onPost;  // runs at each post, after it is recorded
};

}  // namespace ondral::platform::fake
