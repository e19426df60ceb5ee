#pragma once

#include "HotkeyKit/KeyCode.h"
#include "HotkeyKit/ModifierSet.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <functional>
#include <optional>

namespace HotkeyKit {

// How a press is handled: once per press, told of press and release, or
// repeated every `interval` seconds while held.
class HotkeyBehavior {
public:
    enum class Kind { Tap, HoldAndRelease, Repeat };

    static constexpr HotkeyBehavior tap() { return HotkeyBehavior(Kind::Tap, 0); }
    static constexpr HotkeyBehavior holdAndRelease() { return HotkeyBehavior(Kind::HoldAndRelease, 0); }
    static constexpr HotkeyBehavior repeat(double interval) { return HotkeyBehavior(Kind::Repeat, interval); }

    constexpr Kind kind() const { return kind_; }
    // Seconds between repeats; 0 for the other kinds.
    constexpr double interval() const { return interval_; }

    // "Tap", "Hold & Release", "Repeat (every 0.5s)".
    QString displayName() const;
    // The case as printed: "tap", "holdAndRelease", "repeat(interval: 0.5)".
    QString caseDescription() const;

    // {"tap": {}}, {"holdAndRelease": {}}, {"repeat": {"interval": 0.5}}.
    QByteArray toJsonText() const;
    static HotkeyBehavior fromJson(const QJsonValue& json);

    friend bool operator==(const HotkeyBehavior& a, const HotkeyBehavior& b)
    {
        return a.kind_ == b.kind_ && (a.kind_ != Kind::Repeat || a.interval_ == b.interval_);
    }

private:
    constexpr HotkeyBehavior(Kind kind, double interval) : kind_(kind), interval_(interval) {}
    Kind kind_;
    double interval_;
};

// The name under which a hot key is registered ("app.ondral.toggle-recording").
struct HotkeyIdentifier {
    QString value;

    HotkeyIdentifier(QString text) : value(std::move(text)) {}
    HotkeyIdentifier(const char* text) : value(QString::fromUtf8(text)) {}

    const QString& description() const { return value; }
    QByteArray toJsonText() const;  // {"value": "..."}
    static HotkeyIdentifier fromJson(const QJsonValue& json);

    friend bool operator==(const HotkeyIdentifier&, const HotkeyIdentifier&) = default;
};

// A key, the modifiers held with it and how a press is handled. Two hot keys
// are equal when key and modifiers are; the behaviour takes no part.
struct Hotkey {
    KeyCode key;
    ModifierSet modifiers;
    HotkeyBehavior behavior;

    Hotkey(KeyCode key, ModifierSet modifiers = ModifierSet::none, HotkeyBehavior behavior = HotkeyBehavior::tap())
        : key(key), modifiers(modifiers), behavior(behavior)
    {
    }
    Hotkey(KeyCode key, EventModifierFlags modifierFlags, HotkeyBehavior behavior = HotkeyBehavior::tap())
        : Hotkey(key, ModifierSet::fromEventModifierFlags(modifierFlags), behavior)
    {
    }
    // The shortcut text read by HotkeyParser::parse; none when it reads nothing.
    static std::optional<Hotkey> fromString(const QString& text);

    // True when a modifier a hot-key service can see is held, or the key is
    // usable without one.
    bool isValid() const;

    // "Shift+Cmd+R": what the application stores.
    QString displayString() const;
    // "Shift+Super+R": the keys as a PC keyboard labels them, what people
    // read on Linux (never stored).
    QString keyLabels() const;
    // "⇧⌘ R".
    QString symbolString() const;
    // "shift+command+r"; the function modifier is not written.
    QString shortcutString() const;
    // "⇧⌘R".
    QString description() const;
    // Hotkey(key: r, modifiers: ⇧⌘, behavior: tap, display: "⇧⌘R")
    QString debugDescription() const;

    // {"key": 15, "modifiers": 9, "behavior": {"tap": {}}}
    QByteArray toJsonText() const;
    static Hotkey fromJson(const QJsonValue& json);
    static Hotkey fromJsonText(const QByteArray& text);

    friend bool operator==(const Hotkey& a, const Hotkey& b) { return a.key == b.key && a.modifiers == b.modifiers; }
};

// A key with its modifiers and no behaviour.
struct KeyCombination {
    KeyCode key;
    ModifierSet modifiers;

    KeyCombination(KeyCode key, ModifierSet modifiers) : key(key), modifiers(modifiers) {}
    KeyCombination(KeyCode key, EventModifierFlags modifierFlags)
        : KeyCombination(key, ModifierSet::fromEventModifierFlags(modifierFlags))
    {
    }

    std::uint16_t keyCode() const { return key.rawValue(); }
    bool hasModifiers() const { return !modifiers.isEmpty(); }
    QString description() const;       // "⌘␣"
    QString debugDescription() const;  // KeyCombination(space, ModifierSet(Cmd))

    QByteArray toJsonText() const;  // {"key": 49, "modifiers": 1}
    static KeyCombination fromJson(const QJsonValue& json);

    friend bool operator==(const KeyCombination&, const KeyCombination&) = default;
};

}  // namespace HotkeyKit

template <>
struct std::hash<HotkeyKit::HotkeyBehavior> {
    std::size_t operator()(const HotkeyKit::HotkeyBehavior& behavior) const noexcept
    {
        // +0.0 + 0.0 and -0.0 + 0.0 are both +0.0, so the two zeros hash alike.
        const std::size_t position = static_cast<std::size_t>(behavior.kind());
        return position * 31 + std::hash<double>()(behavior.interval() + 0.0);
    }
};

template <>
struct std::hash<HotkeyKit::HotkeyIdentifier> {
    std::size_t operator()(const HotkeyKit::HotkeyIdentifier& identifier) const noexcept { return qHash(identifier.value); }
};

template <>
struct std::hash<HotkeyKit::Hotkey> {
    std::size_t operator()(const HotkeyKit::Hotkey& hotkey) const noexcept
    {
        return std::hash<std::uint64_t>()(hotkey.modifiers.rawValue() * 131 + hotkey.key.rawValue());
    }
};

template <>
struct std::hash<HotkeyKit::KeyCombination> {
    std::size_t operator()(const HotkeyKit::KeyCombination& combination) const noexcept
    {
        return std::hash<std::uint64_t>()(combination.modifiers.rawValue() * 131 + combination.key.rawValue());
    }
};
