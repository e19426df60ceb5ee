#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

namespace HotkeyKit {

// Modifier flags of a key event, bit for bit as key events and stored forms
// carry them: caps lock 0x10000, shift 0x20000, control 0x40000, option
// 0x80000, command 0x100000, numeric pad 0x200000, help 0x400000, function
// 0x800000 (higher and lower bits are device-dependent).
struct EventModifierFlags {
    std::uint64_t rawValue = 0;

    static constexpr std::uint64_t capsLock = 0x10000;
    static constexpr std::uint64_t shift = 0x20000;
    static constexpr std::uint64_t control = 0x40000;
    static constexpr std::uint64_t option = 0x80000;
    static constexpr std::uint64_t command = 0x100000;
    static constexpr std::uint64_t numericPad = 0x200000;
    static constexpr std::uint64_t help = 0x400000;
    static constexpr std::uint64_t function = 0x800000;

    constexpr bool contains(std::uint64_t flags) const { return (rawValue & flags) == flags; }

    // Coded as one unsigned number.
    QJsonValue toJson() const { return static_cast<double>(rawValue); }
    static EventModifierFlags fromJson(const QJsonValue& json);

    friend constexpr bool operator==(EventModifierFlags, EventModifierFlags) = default;
};

// The modifier keys held with a key: command 1, option 2, control 4, shift 8,
// function 16. Any raw value is accepted; other bits belong to no member and
// are ignored by the texts and conversions (they still count in equality).
class ModifierSet {
public:
    constexpr ModifierSet() = default;
    constexpr explicit ModifierSet(std::uint64_t rawValue) : rawValue_(rawValue) {}
    // From event flags: caps lock, numeric pad, help and device bits are dropped.
    static ModifierSet fromEventModifierFlags(EventModifierFlags flags);

    static const ModifierSet command;
    static const ModifierSet option;
    static const ModifierSet control;
    static const ModifierSet shift;
    static const ModifierSet function;
    static const ModifierSet none;
    static const ModifierSet commandOption;
    static const ModifierSet commandShift;
    static const ModifierSet commandControl;
    static const ModifierSet optionShift;
    static const ModifierSet commandOptionShift;
    static const ModifierSet commandOptionControlShift;

    constexpr std::uint64_t rawValue() const { return rawValue_; }
    constexpr bool isEmpty() const { return rawValue_ == 0; }
    constexpr bool contains(ModifierSet other) const { return (rawValue_ & other.rawValue_) == other.rawValue_; }
    constexpr bool isSubset(ModifierSet of) const { return of.contains(*this); }
    constexpr bool isSuperset(ModifierSet of) const { return contains(of); }
    constexpr bool isDisjoint(ModifierSet with) const { return (rawValue_ & with.rawValue_) == 0; }

    // True when the members were not all present before.
    bool insert(ModifierSet members);
    // The members that were present (none when there were none); they are removed.
    std::optional<ModifierSet> remove(ModifierSet members);
    // As insert, giving the members that were already present, if any.
    std::optional<ModifierSet> update(ModifierSet members);

    friend constexpr ModifierSet operator|(ModifierSet a, ModifierSet b) { return ModifierSet(a.rawValue_ | b.rawValue_); }
    friend constexpr ModifierSet operator&(ModifierSet a, ModifierSet b) { return ModifierSet(a.rawValue_ & b.rawValue_); }
    friend constexpr ModifierSet operator^(ModifierSet a, ModifierSet b) { return ModifierSet(a.rawValue_ ^ b.rawValue_); }
    // Subtraction: the members of a that are not in b.
    friend constexpr ModifierSet operator-(ModifierSet a, ModifierSet b) { return ModifierSet(a.rawValue_ & ~b.rawValue_); }
    friend constexpr bool operator==(ModifierSet, ModifierSet) = default;

    // Symbols in the order control, option, shift, command, function: "⌃⌥⇧⌘fn".
    QString symbolString() const;
    // Words in the same order joined by "+": "Ctrl+Option+Shift+Cmd+Fn".
    QString displayString() const;
    // The keys as a PC keyboard labels them, in the same order: "Ctrl",
    // "Alt", "Shift", "Super", "Fn". What people read on Linux.
    QStringList keyLabels() const;
    // symbolString(), or "No modifiers" for the empty set.
    QString description() const;
    // "ModifierSet(Shift+Cmd)", "ModifierSet(none)".
    QString debugDescription() const;

    EventModifierFlags eventModifierFlags() const;
    // The key-event modifier mask of the classic hot-key interface (command
    // 0x100, shift 0x200, option 0x800, control 0x1000); function has no bit.
    std::uint32_t carbonModifiers() const;

    // Command, option, control and shift: the members a hot-key service can
    // see. The function bit and unknown bits are not among them.
    constexpr ModifierSet systemModifiers() const { return ModifierSet(rawValue_ & 0xF); }

    QJsonValue toJson() const { return static_cast<double>(rawValue_); }
    static ModifierSet fromJson(const QJsonValue& json);

private:
    std::uint64_t rawValue_ = 0;
};

inline constexpr ModifierSet ModifierSet::command{1};
inline constexpr ModifierSet ModifierSet::option{2};
inline constexpr ModifierSet ModifierSet::control{4};
inline constexpr ModifierSet ModifierSet::shift{8};
inline constexpr ModifierSet ModifierSet::function{16};
inline constexpr ModifierSet ModifierSet::none{0};
inline constexpr ModifierSet ModifierSet::commandOption{3};
inline constexpr ModifierSet ModifierSet::commandShift{9};
inline constexpr ModifierSet ModifierSet::commandControl{5};
inline constexpr ModifierSet ModifierSet::optionShift{10};
inline constexpr ModifierSet ModifierSet::commandOptionShift{11};
inline constexpr ModifierSet ModifierSet::commandOptionControlShift{15};

}  // namespace HotkeyKit

template <>
struct std::hash<HotkeyKit::ModifierSet> {
    std::size_t operator()(HotkeyKit::ModifierSet set) const noexcept { return std::hash<std::uint64_t>()(set.rawValue()); }
};
