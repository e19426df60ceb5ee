#pragma once

#include "platform/Workspace.h"

namespace ondral::platform::fake {

// A workspace whose front application the test names.
class FakeWorkspace final : public Workspace {
public:
    std::optional<QString> frontmostApplicationIdentifier() const override
    {
        ++queries;
        return frontmost;
    }

    std::optional<QString> frontmost;
    mutable int queries = 0;
};

}  // namespace ondral::platform::fake
