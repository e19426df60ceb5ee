#pragma once

#include <QObject>

#include <functional>
#include <utility>

namespace SettingsKitUI {

// Two-way access to a value that someone else owns: controls read it to draw
// and write it only through the binding. A binding may also say how to hear
// about changes made elsewhere, so a control redraws when the value changes
// under it.
template <typename T>
class Binding {
public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(const T&)>;
    // Connects `onChange`, run in `context`, to the owner's change signal.
    using Observer = std::function<QMetaObject::Connection(QObject* context, std::function<void()> onChange)>;

    Binding(Getter get, Setter set, Observer observer = {})
        : get_(std::move(get)), set_(std::move(set)), observer_(std::move(observer))
    {
    }

    // The same binding, told about changes by `signal` of `sender` (whatever its arguments).
    template <typename Sender, typename Signal>
    Binding observedBy(const Sender* sender, Signal signal) const
    {
        Binding copy = *this;
        copy.observer_ = [sender, signal](QObject* context, std::function<void()> onChange) {
            return QObject::connect(sender, signal, context, [onChange = std::move(onChange)] { onChange(); });
        };
        return copy;
    }

    // A binding to what `owner` reads with the member function `get` and
    // writes with `set`, told about changes by its signal `changed`.
    template <typename Owner, typename Get, typename Set, typename Signal>
    static Binding of(Owner& owner, Get get, Set set, Signal changed)
    {
        return Binding([&owner, get] { return T(std::invoke(get, owner)); },
                       [&owner, set](const T& value) { std::invoke(set, owner, value); })
            .observedBy(&owner, changed);
    }

    T value() const { return get_(); }
    void setValue(const T& value) const { set_(value); }

    // Runs `onChange` whenever the bound value changes elsewhere, while
    // `context` lives; does nothing when the binding has no observer.
    QMetaObject::Connection observe(QObject* context, std::function<void()> onChange) const
    {
        return observer_ ? observer_(context, std::move(onChange)) : QMetaObject::Connection();
    }

    // A binding that reads and writes through `inner`, converted both ways.
    template <typename U, typename To, typename From>
    static Binding mapped(const Binding<U>& inner, To toOuter, From toInner)
    {
        return Binding([inner, toOuter] { return toOuter(inner.value()); },
                       [inner, toInner](const T& value) { inner.setValue(toInner(value)); },
                       [inner](QObject* context, std::function<void()> onChange) {
                           return inner.observe(context, std::move(onChange));
                       });
    }

private:
    Getter get_;
    Setter set_;
    Observer observer_;
};

// The change signal of a State.
class StateSignals : public QObject {
    Q_OBJECT
signals:
    void changed();
};

// A value owned by whoever holds the State, with a binding to it: the
// simplest source of a binding (a page's own view state, a test).
template <typename T>
class State : public StateSignals {
public:
    explicit State(T initial = T()) : value_(std::move(initial)) {}

    T value() const { return value_; }
    // Every write is announced, also one that stores an equal value.
    void setValue(const T& value)
    {
        value_ = value;
        emit changed();
    }

    Binding<T> binding()
    {
        return Binding<T>([this] { return value_; }, [this](const T& v) { setValue(v); })
            .observedBy(this, &StateSignals::changed);
    }

private:
    T value_;
};

}  // namespace SettingsKitUI
