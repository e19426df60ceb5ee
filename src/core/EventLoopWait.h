#pragma once

#include <QFuture>

#include <chrono>

namespace ondral {

// Runs the event loop until `future` has ended, for at most `timeout`: for
// the start and the end of the process, where nothing else runs the loop
// that would hear the future end. Returns at once for an ended future.
void runEventLoopUntilEnded(const QFuture<void>& future, std::chrono::milliseconds timeout);

}  // namespace ondral
