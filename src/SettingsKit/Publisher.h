#pragma once

#include <QtGlobal>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace SettingsKit {

// An active subscription to a publisher. It ends when cancel() is called or
// the handle is destroyed, so keep the handle as long as values should arrive.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, nullptr)) {}
    Subscription& operator=(Subscription&& other) noexcept
    {
        if (this != &other) {
            cancel();
            cancel_ = std::exchange(other.cancel_, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { cancel(); }

    void cancel()
    {
        if (auto cancel = std::exchange(cancel_, nullptr))
            cancel();
    }

private:
    std::function<void()> cancel_;
};

// A stream of values that never fails. Each subscriber gets the values on the
// thread that produces them, until its subscription ends.
template <typename T>
class Publisher {
public:
    using Receiver = std::function<void(const T&)>;
    using SubscribeFunction = std::function<Subscription(Receiver)>;

    explicit Publisher(SubscribeFunction subscribe) : subscribe_(std::move(subscribe)) {}

    [[nodiscard]] Subscription subscribe(Receiver receiver) const { return subscribe_(std::move(receiver)); }

private:
    SubscribeFunction subscribe_;
};

// A current value with subscribers: a subscriber gets the current value at
// once, then every value sent, repeats included. Copies share one value and
// one list of subscribers; any thread may read, send and subscribe.
template <typename T>
class CurrentValueSubject {
public:
    explicit CurrentValueSubject(T initial) : state_(std::make_shared<State>(std::move(initial))) {}

    T value() const
    {
        std::lock_guard lock(state_->mutex);
        return state_->value;
    }

    // Stores `value` and hands it to every subscriber before returning. A
    // subscriber that cancels during a send gets nothing more.
    void send(const T& value)
    {
        std::lock_guard sending(state_->sending);
        std::vector<quint64> tokens;
        {
            std::lock_guard lock(state_->mutex);
            state_->value = value;
            for (const auto& entry : state_->subscribers)
                tokens.push_back(entry.first);
        }
        for (quint64 token : tokens) {
            std::shared_ptr<Receiver> receiver;
            {
                std::lock_guard lock(state_->mutex);
                if (auto it = state_->subscribers.find(token); it != state_->subscribers.end())
                    receiver = it->second;
            }
            if (receiver)
                (*receiver)(value);
        }
    }

    // Held across a send; taking it first makes a longer sequence of steps
    // (a store and the send that announces it) one step for other threads.
    std::recursive_mutex& sendingLock() const { return state_->sending; }

    Publisher<T> publisher() const
    {
        return Publisher<T>([state = state_](typename Publisher<T>::Receiver receiver) {
            std::lock_guard sending(state->sending);
            auto shared = std::make_shared<Receiver>(std::move(receiver));
            quint64 token = 0;
            std::optional<T> current;
            {
                std::lock_guard lock(state->mutex);
                token = state->nextToken++;
                state->subscribers.emplace(token, shared);
                current = state->value;
            }
            (*shared)(*current);
            return Subscription([weak = std::weak_ptr<State>(state), token] {
                if (auto alive = weak.lock()) {
                    std::lock_guard lock(alive->mutex);
                    alive->subscribers.erase(token);
                }
            });
        });
    }

private:
    using Receiver = typename Publisher<T>::Receiver;

    struct State {
        explicit State(T initial) : value(std::move(initial)) {}

        mutable std::mutex mutex;
        std::recursive_mutex sending;
        T value;
        std::map<quint64, std::shared_ptr<Receiver>> subscribers;
        quint64 nextToken = 0;
    };

    std::shared_ptr<State> state_;
};

}  // namespace SettingsKit
