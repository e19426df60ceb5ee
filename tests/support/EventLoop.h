#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include <chrono>
#include <functional>

namespace ondral::test {

// Runs the event loop until `done` holds or `timeout` passes; returns whether `done` held.
inline bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeout.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Runs the event loop for `time`, and for at least `turns` turns however long
// they take: what is due (an answer, the continuations after it) runs within a
// few turns, and on a busy machine `time` can pass in a single one.
inline void runEventLoop(std::chrono::milliseconds time, int turns = 20)
{
    QElapsedTimer timer;
    timer.start();
    for (int turn = 0; turn < turns || timer.elapsed() < time.count(); ++turn)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

}  // namespace ondral::test
