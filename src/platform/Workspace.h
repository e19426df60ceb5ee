#pragma once

#include <QString>

#include <optional>

namespace ondral::platform {

// The desktop's view of the running applications.
class Workspace {
public:
    virtual ~Workspace() = default;

    // The identifier of the application in front at this moment, or nothing
    // where it cannot be known (no window in front, no X11 display).
    virtual std::optional<QString> frontmostApplicationIdentifier() const = 0;
};

}  // namespace ondral::platform
