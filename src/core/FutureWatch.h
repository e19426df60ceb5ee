#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPromise>

#include <exception>
#include <memory>
#include <optional>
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

namespace detail {

template <typename T>
inline constexpr bool isFuture = false;
template <typename T>
inline constexpr bool isFuture<QFuture<T>> = true;

template <typename R>
void cancelAndFinish(QPromise<R>& promise)
{
    promise.future().cancel();
    promise.finish();
}

// Finishes `promise` with what `make()` returns, or fails it with what it throws.
template <typename R, typename Make>
void fulfil(QPromise<R>& promise, Make&& make)
{
    try {
        if constexpr (std::is_void_v<R>)
            make();
        else
            promise.addResult(make());
    } catch (...) {
        promise.setException(std::current_exception());
    }
    promise.finish();
}

// Ends `promise` as `next` ends; cancelling the promise's future cancels `next`.
template <typename R>
void follow(const std::shared_ptr<QPromise<R>>& promise, QFuture<R> next)
{
    forwardCancellation(promise->future(), next);
    next.then(QtFuture::Launch::Sync,
              [promise](QFuture<R> ended) {
                  fulfil(*promise, [&] {
                      if constexpr (std::is_void_v<R>)
                          ended.waitForFinished();  // rethrows a stored error
                      else
                          return ended.result();
                  });
              })
        .onCanceled([promise] { cancelAndFinish(*promise); });
}

}  // namespace detail

// A future of what `onEnded(source)` makes of `source` once it has ended with
// a value or an error: the R it returns, or the end of the QFuture<R> it
// returns; what it throws fails the future. A source cancelled without an
// error cancels it. Cancelling the returned future cancels `source`, and then
// the future `onEnded` returned; once it is cancelled, `onEnded` is not
// called. `onEnded` runs where `source` finishes.
//
// The one way to wrap a future whose cancellation must reach the work behind
// it: Qt 6.4 does not pass a cancel of a continuation (then, onFailed,
// unwrap) on to the future before it.
template <typename R, typename S, typename OnEnded>
QFuture<R> relayed(QFuture<S> source, OnEnded onEnded)
{
    auto promise = std::make_shared<QPromise<R>>();
    QFuture<R> result = promise->future();
    promise->start();
    forwardCancellation(result, source);
    // Qt 6.4 keeps a continuation that has run until the source's data goes,
    // and running it moves the callable out of it. What cannot be moved (a
    // copy of something const) would stay behind, and when that owns the
    // source's promise, neither would ever be freed. Behind a shared pointer
    // the callable moves out whole.
    auto callable = std::make_shared<OnEnded>(std::move(onEnded));
    source
        .then(QtFuture::Launch::Sync,
              [promise, callable](const QFuture<S>& ended) {
                  if (promise->isCanceled())
                      return detail::cancelAndFinish(*promise);
                  OnEnded& onEnded = *callable;
                  if constexpr (detail::isFuture<std::invoke_result_t<OnEnded&, const QFuture<S>&>>) {
                      QFuture<R> next;
                      try {
                          next = onEnded(ended);
                      } catch (...) {
                          promise->setException(std::current_exception());
                          promise->finish();
                          return;
                      }
                      detail::follow(promise, std::move(next));
                  } else {
                      detail::fulfil(*promise, [&] { return onEnded(ended); });
                  }
              })
        .onCanceled([promise] { detail::cancelAndFinish(*promise); });
    return result;
}

// A future of `source`'s value made into an R by `onValue`: what `onValue`
// throws fails it as it is, a failure of `source` fails it with
// `mapError(error)`, and a cancelled source cancels it. Cancelling the
// returned future cancels `source`. The relay runs where `source` finishes.
template <typename R, typename S, typename OnValue, typename MapError>
QFuture<R> relayed(QFuture<S> source, OnValue onValue, MapError mapError)
{
    return relayed<R>(std::move(source),
                      [onValue = std::move(onValue), mapError = std::move(mapError)](const QFuture<S>& ended) {
                          std::optional<S> value;
                          try {
                              value.emplace(ended.result());
                          } catch (...) {
                              std::rethrow_exception(mapError(std::current_exception()));
                          }
                          return onValue(*value);
                      });
}

}  // namespace ondral
