/*
 * Blocks in a nested event loop until either a watched future finishes or a single-shot timer
 * fires; whichever comes first quits the loop.
 */
#include "core/EventLoopWait.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QTimer>

namespace ondral {

void runEventLoopUntilEnded(const QFuture<void>& future, std::chrono::milliseconds timeout)
{
    if (future.isFinished())
        return;
    QEventLoop loop;
    QFutureWatcher<void> watcher;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    loop.exec();
}

}  // namespace ondral
