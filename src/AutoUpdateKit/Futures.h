#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

// Small future helpers of the library (it links nothing of the application).
namespace AutoUpdateKit::detail {

// Calls `handler(future)` on `context`'s thread once `future` has ended (a
// result, an error or a cancellation), on a later turn of the event loop.
// Nothing is called once `context` is gone.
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

// A future that has failed with `error`.
template <typename T, typename E>
QFuture<T> failedFuture(const E& error)
{
    return QtFuture::makeExceptionalFuture<T>(std::make_exception_ptr(error));
}

// Calls `handler()` on `context`'s thread when `future` is cancelled.
template <typename T, typename Handler>
void whenCanceled(const QFuture<T>& future, QObject* context, Handler handler)
{
    auto* watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::canceled, context, std::move(handler));
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, &QObject::deleteLater);
    watcher->setFuture(future);
}

// Runs `work(isCanceled)` on the global thread pool. What it throws fails the
// future as it is (QtConcurrent alone would wrap it as QUnhandledException).
template <typename T, typename Work>
QFuture<T> runOnWorker(Work work)
{
    return QtConcurrent::run([work = std::move(work)](QPromise<T>& promise) mutable {
        const auto isCanceled = [&promise] { return promise.isCanceled(); };
        try {
            if constexpr (std::is_void_v<T>)
                work(isCanceled);
            else
                promise.addResult(work(isCanceled));
        } catch (...) {
            promise.setException(std::current_exception());
        }
    });
}

// How a future ended: with a value, with an error, or cancelled (neither).
template <typename T>
struct Outcome {
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    std::optional<Value> value;
    std::exception_ptr error;

    bool canceled() const { return !value && !error; }
};

template <typename T>
Outcome<T> outcomeOf(QFuture<T> ended)
{
    Outcome<T> outcome;
    try {
        ended.waitForFinished();  // rethrows a stored error
    } catch (...) {
        outcome.error = std::current_exception();
        return outcome;
    }
    if (ended.isCanceled())
        return outcome;
    if constexpr (std::is_void_v<T>) {
        outcome.value.emplace();
    } else if (ended.resultCount() > 0) {
        outcome.value = ended.result();
    }
    return outcome;
}

}  // namespace AutoUpdateKit::detail
