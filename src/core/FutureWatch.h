#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPromise>

#include <exception>
#include <memory>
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

// Cancels `future` unless it has finished: a finished one has nothing to
// stop, and Qt 6.4 would walk its spent continuations.
template <typename T>
void cancelUnfinished(QFuture<T> future)
{
    if (!future.isFinished())
        future.cancel();
}

// Cancelling `watched` cancels `target` too. A failed future reports itself
// cancelled as well.
template <typename W, typename T>
void forwardCancellation(const QFuture<W>& watched, const QFuture<T>& target)
{
    auto* watcher = new QFutureWatcher<void>();
    QObject::connect(watcher, &QFutureWatcherBase::canceled, watcher, [target] { cancelUnfinished(target); });
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, &QObject::deleteLater);
    watcher->setFuture(QFuture<void>(watched));
}

// A future of `source`'s value made into an R by `onValue`: what `onValue`
// throws fails it as it is, a failure of `source` fails it with
// `mapError(error)`, and a cancelled source cancels it. Cancelling the
// returned future cancels `source`. The relay runs where `source` finishes.
template <typename R, typename S, typename OnValue, typename MapError>
QFuture<R> relayed(QFuture<S> source, OnValue onValue, MapError mapError)
{
    auto promise = std::make_shared<QPromise<R>>();
    QFuture<R> result = promise->future();
    promise->start();
    forwardCancellation(result, source);
    source
        .then(QtFuture::Launch::Sync,
              [promise, onValue = std::move(onValue)](const S& value) {
                  try {
                      promise->addResult(onValue(value));
                  } catch (...) {
                      promise->setException(std::current_exception());
                  }
                  promise->finish();
              })
        .onFailed([promise, mapError = std::move(mapError)] {
            promise->setException(mapError(std::current_exception()));
            promise->finish();
        })
        .onCanceled([promise] {
            promise->future().cancel();
            promise->finish();
        });
    return result;
}

}  // namespace ondral
