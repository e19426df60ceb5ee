/*
 * Provides the text and JSON forms of hot keys, their behaviours and identifiers. Display strings
 * are put together from the renderings of the modifier set and the key. JSON is written through an
 * ordered object so fields come out in a fixed order, and read back with require helpers that
 * throw on a missing or mistyped field. A behaviour is an object with one key that names its kind
 * and holds an interval only for repeat; Hotkey writes it under "behavior", and KeyCombination
 * leaves it out.
 */
#include "HotkeyKit/Hotkey.h"

#include "HotkeyKit/CodingError.h"
#include "HotkeyKit/Json.h"

#include <QJsonObject>
#include <QStringList>

#include <charconv>
#include <cmath>

namespace HotkeyKit {

namespace {

// A double as the platform prints one: shortest round-trip digits, a ".0" on
// whole numbers, exponent form below 1e-4 and from 1e16 ("1e-05", "1e+16").
QString doubleText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    char buffer[64];
    const double magnitude = std::fabs(value);
    // Zero goes to the fixed branch and comes out as "0.0". Example: 2 prints "2" through to_chars
    // and becomes "2.0"; 0.5 stays "0.5"; 1e16 goes to the scientific branch.
    if (value == 0 || (magnitude >= 1e-4 && magnitude < 1e16)) {
        auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
        QString text = QString::fromLatin1(buffer, result.ptr - buffer);
        if (!text.contains(QLatin1Char('.')))
            text += QStringLiteral(".0");
        return text;
    }
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

const char* behaviorKey(HotkeyBehavior::Kind kind)
{
    switch (kind) {
    case HotkeyBehavior::Kind::Tap: return "tap";
    case HotkeyBehavior::Kind::HoldAndRelease: return "holdAndRelease";
    case HotkeyBehavior::Kind::Repeat: return "repeat";
    }
    // Reached only for a value outside the three enumerators, which falls back to the tap key.
    return "tap";
}

QByteArray keyAndModifiersJson(KeyCode key, ModifierSet modifiers, const QByteArray& behavior = {})
{
    json::OrderedObject object;
    object.add(QStringLiteral("key"), key.toJson()).add(QStringLiteral("modifiers"), modifiers.toJson());
    // With no behaviour text the field is left out, which is how KeyCombination writes only key
    // and modifiers; addRaw inserts text that is already JSON.
    if (!behavior.isEmpty())
        object.addRaw(QStringLiteral("behavior"), behavior);
    return object.toJson();
}

}  // namespace

// ---- HotkeyBehavior ----

QString HotkeyBehavior::displayName() const
{
    switch (kind_) {
    case Kind::Tap: return QStringLiteral("Tap");
    case Kind::HoldAndRelease: return QStringLiteral("Hold & Release");
    // Example: repeat(0.5) shows "Repeat (every 0.5s)" and repeat(1) shows "Repeat (every 1.0s)".
    case Kind::Repeat: return QStringLiteral("Repeat (every %1s)").arg(doubleText(interval_));
    }
    return {};
}

QString HotkeyBehavior::caseDescription() const
{
    if (kind_ == Kind::Repeat)
        return QStringLiteral("repeat(interval: %1)").arg(doubleText(interval_));
    return QLatin1String(behaviorKey(kind_));
}

QByteArray HotkeyBehavior::toJsonText() const
{
    json::OrderedObject payload;
    // Tap and holdAndRelease get an empty payload, written as {}.
    if (kind_ == Kind::Repeat)
        payload.add(QStringLiteral("interval"), interval_);
    return json::OrderedObject().addRaw(QLatin1String(behaviorKey(kind_)), payload.toJson()).toJson();
}

HotkeyBehavior HotkeyBehavior::fromJson(const QJsonValue& json)
{
    const QJsonObject object = json::requireObject(json, QStringLiteral("a hot-key behaviour"));
    std::optional<Kind> found;
    // Counting every case key that is present rejects both an object with none and one with two,
    // such as a tap and a repeat key together; other keys are ignored.
    int caseKeys = 0;
    for (Kind kind : {Kind::Tap, Kind::HoldAndRelease, Kind::Repeat}) {
        if (object.contains(QLatin1String(behaviorKey(kind)))) {
            found = kind;
            ++caseKeys;
        }
    }
    if (caseKeys != 1)
        throw CodingError(CodingError::Kind::TypeMismatch, QStringLiteral("Invalid number of keys found, expected one."));
    // The payload must be an object even for tap, although its contents are then ignored.
    const QJsonObject payload = json::requireObject(object.value(QLatin1String(behaviorKey(*found))), QStringLiteral("a behaviour's value"));
    // Repeat needs a numeric interval in its payload; a missing or non-numeric one throws.
    if (*found == Kind::Repeat)
        return repeat(json::requireNumber(json::require(payload, QStringLiteral("interval")), QStringLiteral("interval")));
    return HotkeyBehavior(*found, 0);
}

// ---- HotkeyIdentifier ----

QByteArray HotkeyIdentifier::toJsonText() const
{
    return json::OrderedObject().add(QStringLiteral("value"), value).toJson();
}

HotkeyIdentifier HotkeyIdentifier::fromJson(const QJsonValue& json)
{
    const QJsonObject object = json::requireObject(json, QStringLiteral("a hot-key identifier"));
    return HotkeyIdentifier(json::requireString(json::require(object, QStringLiteral("value")), QStringLiteral("value")));
}

// ---- Hotkey ----

bool Hotkey::isValid() const
{
    // Modifiers outside systemModifiers() do not count here, so a set holding only those counts as
    // no modifier.
    return !modifiers.systemModifiers().isEmpty() || key.isUsableWithoutModifiers();
}

QString Hotkey::displayString() const
{
    const QString words = modifiers.displayString();
    // With no modifiers the result is the bare key name, without a leading '+'.
    return words.isEmpty() ? key.displayName() : words + QLatin1Char('+') + key.displayName();
}

QString Hotkey::keyLabels() const
{
    return (modifiers.keyLabels() << key.keyLabel()).join(QLatin1Char('+'));
}

QString Hotkey::symbolString() const
{
    const QString symbols = modifiers.symbolString();
    // Unlike description, a space separates the modifier symbols from the key symbol.
    return symbols.isEmpty() ? key.symbol() : symbols + QLatin1Char(' ') + key.symbol();
}

QString Hotkey::shortcutString() const
{
    QStringList parts;
    // The order is always control, alt, shift, command, whatever order the set was built in; the
    // option modifier is written as "alt".
    if (modifiers.contains(ModifierSet::control))
        parts << QStringLiteral("control");
    if (modifiers.contains(ModifierSet::option))
        parts << QStringLiteral("alt");
    if (modifiers.contains(ModifierSet::shift))
        parts << QStringLiteral("shift");
    if (modifiers.contains(ModifierSet::command))
        parts << QStringLiteral("command");
    parts << key.name();
    return parts.join(QLatin1Char('+'));
}

QString Hotkey::description() const
{
    // No separator: the modifier symbols run straight into the key symbol.
    return modifiers.symbolString() + key.symbol();
}

QString Hotkey::debugDescription() const
{
    return QStringLiteral("Hotkey(key: %1, modifiers: %2, behavior: %3, display: \"%4\")")
        .arg(key.caseName(), modifiers.description(), behavior.caseDescription(), description());
}

QByteArray Hotkey::toJsonText() const
{
    return keyAndModifiersJson(key, modifiers, behavior.toJsonText());
}

Hotkey Hotkey::fromJson(const QJsonValue& json)
{
    const QJsonObject object = json::requireObject(json, QStringLiteral("a hot key"));
    const KeyCode key = KeyCode::fromJson(json::require(object, QStringLiteral("key")));
    const ModifierSet modifiers = ModifierSet::fromJson(json::require(object, QStringLiteral("modifiers")));
    // All three fields are required, so a KeyCombination's JSON, which has no behavior, throws
    // when read as a Hotkey.
    const HotkeyBehavior behavior = HotkeyBehavior::fromJson(json::require(object, QStringLiteral("behavior")));
    return Hotkey(key, modifiers, behavior);
}

Hotkey Hotkey::fromJsonText(const QByteArray& text)
{
    return fromJson(json::parse(text));
}

// ---- KeyCombination ----

QString KeyCombination::description() const
{
    return modifiers.symbolString() + key.symbol();
}

QString KeyCombination::debugDescription() const
{
    return QStringLiteral("KeyCombination(%1, %2)").arg(key.name(), modifiers.debugDescription());
}

QByteArray KeyCombination::toJsonText() const
{
    return keyAndModifiersJson(key, modifiers);
}

KeyCombination KeyCombination::fromJson(const QJsonValue& json)
{
    const QJsonObject object = json::requireObject(json, QStringLiteral("a key combination"));
    // A behavior field, if present, is ignored.
    return KeyCombination(KeyCode::fromJson(json::require(object, QStringLiteral("key"))),
                          ModifierSet::fromJson(json::require(object, QStringLiteral("modifiers"))));
}

}  // namespace HotkeyKit
