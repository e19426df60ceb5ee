#pragma once

#include "platform/SleepWakeMonitor.h"

namespace ondral::platform::fake {

// Wakes when the test says so.
class FakeSleepWakeMonitor final : public SleepWakeMonitor {
public:
    void wake() { emit didWake(); }
};

}  // namespace ondral::platform::fake
