#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>

namespace ondral {

// Calls `handler(future)` on `context`'s thread once `future` has ended, with
// a result, an error or a cancellation; always on a later turn of the event
// loop, never from inside this call. Nothing is called once `context` is gone.
template <typename T, typename Handler>
void whenEnded(const QFuture<T>& future, QObject* context, Handler handler)
{
    auto* watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context,
                     [watcher, handler = std::move(handler)]() mutable {
                         watcher->deleteLater();
                         handler(watcher->future());
                     });
    watcher->setFuture(future);
}

}  // namespace ondral
