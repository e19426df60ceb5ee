#pragma once

#include "support/EventLoop.h"

#include <QFuture>

#include <gtest/gtest.h>

namespace ondral::test {

// Runs the event loop until `future` finishes, then gives its result (or
// throws its error). A future that does not finish in time fails the test.
template <typename T>
T await(QFuture<T> future, std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    EXPECT_TRUE(waitUntil([&] { return future.isFinished(); }, timeout)) << "the future did not finish";
    return future.result();
}

}  // namespace ondral::test
