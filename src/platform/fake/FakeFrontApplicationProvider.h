#pragma once

#include "platform/FrontApplication.h"

namespace ondral::platform::fake {

// A desktop whose front application the test names; activate() brings one
// to the front and says so.
class FakeFrontApplicationProvider final : public FrontApplicationProvider {
public:
    std::optional<FrontApplication> frontmostApplication() const override
    {
        ++queries;
        return frontmost;
    }

    void activate(std::optional<FrontApplication> application)
    {
        frontmost = std::move(application);
        emit frontApplicationChanged();
    }

    std::optional<FrontApplication> frontmost;
    mutable int queries = 0;
};

}  // namespace ondral::platform::fake
