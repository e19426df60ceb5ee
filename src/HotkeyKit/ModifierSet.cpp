/*
 * Converts a ModifierSet to and from event flags, texts and the classic key-event mask by walking
 * kMembers. That table ties each member's bit to its symbol, word, PC label, event flag and mask,
 * and its order fixes the order of every text. Bits that match no row are skipped by every
 * conversion. Both EventModifierFlags and ModifierSet are decoded from JSON through
 * json::requireUnsigned, capped at 2^53.
 */
#include "HotkeyKit/ModifierSet.h"

#include "HotkeyKit/Json.h"

#include <QStringList>

namespace HotkeyKit {

namespace {

// JSON numbers hold whole numbers exactly up to 2^53.
constexpr quint64 kLargestCodedNumber = quint64(1) << 53;

// One row of the member table; a mask of 0 means the member has no bit in the classic mask.
struct Member {
    ModifierSet set;
    const char* symbol;
    const char* word;
    const char* keyLabel;  // as a PC keyboard labels the key
    std::uint64_t eventFlag;
    std::uint32_t carbonMask;
};

// In the order of every text: control, option, shift, command, function.
const Member kMembers[] = {
    {ModifierSet::control, "⌃", "Ctrl", "Ctrl", EventModifierFlags::control, 0x1000},
    {ModifierSet::option, "⌥", "Option", "Alt", EventModifierFlags::option, 0x800},
    {ModifierSet::shift, "⇧", "Shift", "Shift", EventModifierFlags::shift, 0x200},
    {ModifierSet::command, "⌘", "Cmd", "Super", EventModifierFlags::command, 0x100},
    {ModifierSet::function, "fn", "Fn", "Fn", EventModifierFlags::function, 0},
};

}  // namespace

EventModifierFlags EventModifierFlags::fromJson(const QJsonValue& json)
{
    return {json::requireUnsigned(json, kLargestCodedNumber, QStringLiteral("event modifier flags"))};
}

ModifierSet ModifierSet::fromEventModifierFlags(EventModifierFlags flags)
{
    ModifierSet set;
    for (const Member& m : kMembers) {
        // Each member's event flag is a single bit, so contains() here tests that one bit.
        if (flags.contains(m.eventFlag))
            set.insert(m.set);
    }
    return set;
}

bool ModifierSet::insert(ModifierSet members)
{
    // True when any member was missing; inserting commandShift into {command} returns true.
    const bool inserted = !contains(members);
    rawValue_ |= members.rawValue_;
    return inserted;
}

std::optional<ModifierSet> ModifierSet::remove(ModifierSet members)
{
    // The overlap is taken before clearing; removing commandOption from {shift, command} returns
    // command and leaves shift.
    const ModifierSet present = *this & members;
    rawValue_ &= ~members.rawValue_;
    return present.isEmpty() ? std::nullopt : std::optional(present);
}

std::optional<ModifierSet> ModifierSet::update(ModifierSet members)
{
    // This returns the overlap that was already present, not the members that were newly added.
    const ModifierSet present = *this & members;
    rawValue_ |= members.rawValue_;
    return present.isEmpty() ? std::nullopt : std::optional(present);
}

QString ModifierSet::symbolString() const
{
    QString out;
    for (const Member& m : kMembers) {
        if (contains(m.set))
            out += QString::fromUtf8(m.symbol);
    }
    return out;
}

QString ModifierSet::displayString() const
{
    QStringList words;
    for (const Member& m : kMembers) {
        if (contains(m.set))
            words << QLatin1String(m.word);
    }
    return words.join(QLatin1Char('+'));
}

QStringList ModifierSet::keyLabels() const
{
    QStringList labels;
    for (const Member& m : kMembers) {
        if (contains(m.set))
            labels << QLatin1String(m.keyLabel);
    }
    return labels;
}

QString ModifierSet::description() const
{
    const QString symbols = symbolString();
    return symbols.isEmpty() ? QStringLiteral("No modifiers") : symbols;
}

QString ModifierSet::debugDescription() const
{
    const QString words = displayString();
    return QStringLiteral("ModifierSet(%1)").arg(words.isEmpty() ? QStringLiteral("none") : words);
}

EventModifierFlags ModifierSet::eventModifierFlags() const
{
    EventModifierFlags flags;
    for (const Member& m : kMembers) {
        if (contains(m.set))
            flags.rawValue |= m.eventFlag;
    }
    return flags;
}

std::uint32_t ModifierSet::carbonModifiers() const
{
    std::uint32_t mask = 0;
    for (const Member& m : kMembers) {
        if (contains(m.set))
            mask |= m.carbonMask;
    }
    return mask;
}

ModifierSet ModifierSet::fromJson(const QJsonValue& json)
{
    // Any unsigned value under the cap is kept as is, unknown bits included.
    return ModifierSet(json::requireUnsigned(json, kLargestCodedNumber, QStringLiteral("a modifier set")));
}

}  // namespace HotkeyKit
