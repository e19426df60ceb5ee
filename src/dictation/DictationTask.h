#pragma once

#include "core/FutureWatch.h"
#include "core/Logging.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPromise>

#include <exception>
#include <memory>
#include <optional>
#include <utility>

namespace ondral {

// One run of a dictation's work, step after step on the main thread. The
// promise's future is the task handle: cancelling it is the request to stop,
// which the run checks after every step it waits for. A named task logs its
// run as a signpost interval.
template <typename T>
class DictationTask {
public:
    enum class StepOnCancel { Cancel, Leave };

    explicit DictationTask(const char* signpostName = nullptr)
    {
        promise_.start();
        if (signpostName) {
            signpost_.emplace(signpostName);
            interval_ = signpost_->begin(QStringLiteral("start"));
        }
    }

    bool isCanceled() const { return promise_.isCanceled(); }
    QFuture<T> future() { return promise_.future(); }

    template <typename... V>
    void finish(V&&... value)
    {
        if constexpr (sizeof...(V) > 0)
            promise_.addResult(std::forward<V>(value)...);
        if (signpost_)
            signpost_->end(interval_, QStringLiteral("complete"));
        promise_.finish();
    }

    void fail(std::exception_ptr error)
    {
        promise_.setException(error);
        finish();
    }

    // Calls `handler(step)` on `context`'s thread once `step` has ended, or as
    // soon as the task is cancelled: the task does not wait for a step that
    // need not honour a cancel. The step is cancelled with the task unless it
    // belongs to someone else (`Leave`).
    template <typename S, typename Handler>
    void await(QObject* context, const QFuture<S>& step, StepOnCancel onCancel, Handler handler)
    {
        auto pending = std::make_shared<std::optional<Handler>>(std::move(handler));
        const auto runOnce = [pending](const QFuture<S>& ended) {
            if (!*pending)
                return;
            Handler run = std::move(**pending);
            pending->reset();
            run(ended);
        };
        auto* cancelWatch = new QFutureWatcher<T>(context);
        QObject::connect(cancelWatch, &QFutureWatcherBase::canceled, context,
                         [target = QFuture<S>(step), onCancel, pending, runOnce]() mutable {
                             // A failing task reports itself cancelled too, once its step has been handled.
                             if (!*pending)
                                 return;
                             if (onCancel == StepOnCancel::Cancel)
                                 cancelUnfinished(target);
                             runOnce(target);
                         });
        QObject::connect(cancelWatch, &QFutureWatcherBase::finished, cancelWatch, &QObject::deleteLater);
        cancelWatch->setFuture(future());
        whenEnded(step, context, runOnce);
    }

private:
    QPromise<T> promise_;
    std::optional<Signpost> signpost_;
    Signpost::IntervalState interval_;
};

}  // namespace ondral
