#pragma once

#include <QHashFunctions>
#include <QList>
#include <QSizeF>
#include <QString>

#include <concepts>
#include <memory>
#include <typeinfo>
#include <utility>

namespace SettingsKit {

// One entry of a settings window's sidebar. Any value type may be a section:
// it needs id(), title() and icon() (the name of a symbol drawn beside the
// title), equality, and a qHash() overload. The id is the section's identity;
// it is unique within one configuration.
template <typename T>
concept SettingsSection = requires(const T& section, size_t seed) {
    { section.id() } -> std::convertible_to<QString>;
    { section.title() } -> std::convertible_to<QString>;
    { section.icon() } -> std::convertible_to<QString>;
    { qHash(section, seed) } -> std::convertible_to<size_t>;
} && std::equality_comparable<T>;

// Any section, so sections of different types fit in one list. Each keeps
// its own equality and hashing: two sections are equal only when they have
// the same type and that type calls them equal.
class AnySettingsSection {
public:
    template <typename T>
        requires(!std::same_as<T, AnySettingsSection>) && SettingsSection<T>
    AnySettingsSection(T section)  // NOLINT: implicit, as a list element
        : box_(std::make_shared<const Box<T>>(std::move(section)))
    {
    }

    QString id() const { return box_->id(); }
    QString title() const { return box_->title(); }
    QString icon() const { return box_->icon(); }

    // The section as its own type, or null when it has another type.
    template <SettingsSection T>
    const T* as() const
    {
        const auto* box = dynamic_cast<const Box<T>*>(box_.get());
        return box ? &box->section : nullptr;
    }

    friend bool operator==(const AnySettingsSection& a, const AnySettingsSection& b) { return a.box_->equals(*b.box_); }
    friend size_t qHash(const AnySettingsSection& section, size_t seed = 0) { return section.box_->hash(seed); }

private:
    struct Concept {
        virtual ~Concept() = default;
        virtual QString id() const = 0;
        virtual QString title() const = 0;
        virtual QString icon() const = 0;
        virtual bool equals(const Concept& other) const = 0;
        virtual size_t hash(size_t seed) const = 0;
    };

    template <typename T>
    struct Box final : Concept {
        explicit Box(T s) : section(std::move(s)) {}
        QString id() const override { return section.id(); }
        QString title() const override { return section.title(); }
        QString icon() const override { return section.icon(); }
        bool equals(const Concept& other) const override
        {
            const auto* same = dynamic_cast<const Box<T>*>(&other);
            return same && section == same->section;
        }
        size_t hash(size_t seed) const override { return qHash(section, seed); }

        T section;
    };

    std::shared_ptr<const Concept> box_;
};

// A whole settings window: its sections in sidebar order (the first is
// selected when the window opens), its title and the size of its content
// area when the window is first made. Reading has no side effect; each read
// of sections() may build a fresh, equal list.
class SettingsConfiguration {
public:
    virtual ~SettingsConfiguration() = default;

    virtual QList<AnySettingsSection> sections() const = 0;
    virtual QString windowTitle() const { return QStringLiteral("Settings"); }
    virtual QSizeF initialWindowSize() const { return {800.0, 500.0}; }
};

}  // namespace SettingsKit
