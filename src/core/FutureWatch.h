#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>

#include <exception>
#include <type_traits>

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

// The value of an ended future; throws what it failed with, or `ifCanceled`
// when it was cancelled without an error (or has not ended at all).
template <typename T>
T valueOf(const QFuture<T>& ended, const std::exception_ptr& ifCanceled)
{
    QFuture<T> future = ended;
    if (!future.isFinished())
        std::rethrow_exception(ifCanceled);
    future.waitForFinished();  // rethrows a stored error
    if (future.isCanceled())
        std::rethrow_exception(ifCanceled);
    if constexpr (!std::is_void_v<T>)
        return future.result();
}

}  // namespace ondral
