#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPromise>

#include <exception>
#include <memory>
#include <type_traits>

namespace ondral::test::update {

// One step of the facade, answered as the test scripts it: at once with a
// value or an error, or held until the test ends it.
template <typename T>
class ScriptedStep {
public:
    QFuture<T> call()
    {
        ++calls;
        if (hold_) {
            held = std::make_shared<QPromise<T>>();
            held->start();
            // As the real steps do, a cancelled step ends.
            auto* watcher = new QFutureWatcher<T>();
            QObject::connect(watcher, &QFutureWatcherBase::canceled, watcher, [promise = held] { promise->finish(); });
            QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, &QObject::deleteLater);
            watcher->setFuture(held->future());
            return held->future();
        }
        if (error_)
            return QtFuture::makeExceptionalFuture<T>(error_);
        if constexpr (std::is_void_v<T>)
            return QtFuture::makeReadyFuture();
        else
            return QtFuture::makeReadyFuture(value_);
    }

    template <typename V>
    void answer(V value)
    {
        value_ = std::move(value);
        error_ = nullptr;
        hold_ = false;
    }
    template <typename E>
    void fail(const E& error)
    {
        error_ = std::make_exception_ptr(error);
        hold_ = false;
    }
    void hold() { hold_ = true; }

    int calls = 0;
    std::shared_ptr<QPromise<T>> held;

private:
    std::conditional_t<std::is_void_v<T>, int, T> value_{};
    std::exception_ptr error_;
    bool hold_ = false;
};

}  // namespace ondral::test::update
