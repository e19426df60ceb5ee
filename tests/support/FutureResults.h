#pragma once

#include "support/EventLoop.h"

#include <QFuture>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace ondral::test {

// Runs the event loop until the future has ended.
template <typename T>
bool waitFor(const QFuture<T>& future, std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    return waitUntil([&] { return future.isFinished(); }, timeout);
}

// Runs the event loop until the future is finished and returns its result;
// nothing (and a test failure) when it failed, was cancelled or never finished.
template <typename T>
std::optional<T> resultOf(QFuture<T> future)
{
    if (!waitFor(future)) {
        ADD_FAILURE() << "the operation did not finish";
        return std::nullopt;
    }
    try {
        if (future.isCanceled() || future.resultCount() == 0) {
            future.waitForFinished();  // rethrows a failure
            ADD_FAILURE() << "the operation was cancelled";
            return std::nullopt;
        }
        return future.result();
    } catch (const std::exception& e) {
        ADD_FAILURE() << "failed: " << e.what();
    }
    return std::nullopt;
}

// Runs the event loop until the future is finished and returns the error it
// failed with, as E; nothing (and a test failure) for any other outcome.
template <typename E, typename T>
std::optional<E> failureAs(QFuture<T> future)
{
    if (!waitFor(future)) {
        ADD_FAILURE() << "the operation did not finish";
        return std::nullopt;
    }
    try {
        future.waitForFinished();
        ADD_FAILURE() << (future.isCanceled() ? "the operation was cancelled" : "the operation succeeded");
    } catch (const E& e) {
        return e;
    } catch (const std::exception& e) {
        ADD_FAILURE() << "other error: " << e.what();
    }
    return std::nullopt;
}

// Waits for an operation without a result; true when it succeeded (else a test failure says why).
inline bool succeeded(QFuture<void> future)
{
    if (!waitFor(future)) {
        ADD_FAILURE() << "the operation did not finish";
        return false;
    }
    try {
        future.waitForFinished();
        if (future.isCanceled()) {
            ADD_FAILURE() << "the operation was cancelled";
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        ADD_FAILURE() << "failed: " << e.what();
    }
    return false;
}

}  // namespace ondral::test
