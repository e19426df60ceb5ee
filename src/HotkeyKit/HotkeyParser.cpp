/*
 * Turns shortcut text into a Hotkey with the tap behaviour. parse trims the text and sends
 * anything containing "+" to the word form. Otherwise, a single key that is usable without
 * modifiers becomes a hot key on its own, and everything else goes to the symbol form. Both forms
 * collect modifiers from lookup tables and hand the leftover text to parseKey, which tries key
 * names, then aliases, then each key's symbol.
 */
#include "HotkeyKit/HotkeyParser.h"

#include <QHash>
#include <QStringList>

#include <utility>
#include <vector>

namespace HotkeyKit {

namespace {

const QHash<QString, ModifierSet>& modifierWords()
{
    // Matched against lower-cased pieces, so "Cmd", "CMD" and "cmd" all give command, and "alt"
    // and "opt" both give option.
    static const QHash<QString, ModifierSet> words{
        {QStringLiteral("command"), ModifierSet::command}, {QStringLiteral("cmd"), ModifierSet::command},
        {QStringLiteral("option"), ModifierSet::option},   {QStringLiteral("opt"), ModifierSet::option},
        {QStringLiteral("alt"), ModifierSet::option},      {QStringLiteral("shift"), ModifierSet::shift},
        {QStringLiteral("control"), ModifierSet::control}, {QStringLiteral("ctrl"), ModifierSet::control},
    };
    return words;
}

const std::vector<std::pair<QString, ModifierSet>>& modifierSymbols()
{
    static const std::vector<std::pair<QString, ModifierSet>> symbols{
        {QStringLiteral("⌘"), ModifierSet::command},
        {QStringLiteral("⌥"), ModifierSet::option},
        {QStringLiteral("⇧"), ModifierSet::shift},
        {QStringLiteral("⌃"), ModifierSet::control},
    };
    return symbols;
}

// Looked up after the names fail. "pgup" and "pgdn" are the display names of
// page up and page down, so every display string the library writes reads back.
const QHash<QString, KeyCode>& keyAliases()
{
    static const QHash<QString, KeyCode> aliases{
        {QStringLiteral("↩"), KeyCode::Return},      {QStringLiteral("↵"), KeyCode::Return},
        {QStringLiteral("enter"), KeyCode::Return},  {QStringLiteral("⎋"), KeyCode::Escape},
        {QStringLiteral("esc"), KeyCode::Escape},    {QStringLiteral("⌫"), KeyCode::Delete},
        {QStringLiteral("backspace"), KeyCode::Delete}, {QStringLiteral("⌦"), KeyCode::ForwardDelete},
        {QStringLiteral("del"), KeyCode::ForwardDelete}, {QStringLiteral("␣"), KeyCode::Space},
        {QStringLiteral("⇥"), KeyCode::Tab},         {QStringLiteral("←"), KeyCode::LeftArrow},
        {QStringLiteral("→"), KeyCode::RightArrow},  {QStringLiteral("↑"), KeyCode::UpArrow},
        {QStringLiteral("↓"), KeyCode::DownArrow},   {QStringLiteral("⇪"), KeyCode::CapsLock},
        {QStringLiteral("caps"), KeyCode::CapsLock}, {QStringLiteral("capslock"), KeyCode::CapsLock},
        {QStringLiteral("globe"), KeyCode::Function}, {QStringLiteral("func"), KeyCode::Function},
        {QStringLiteral("pgup"), KeyCode::PageUp},   {QStringLiteral("pgdn"), KeyCode::PageDown},
    };
    return aliases;
}

// Trims blanks and tabs, but not line breaks.
QString trimBlanks(const QString& text)
{
    // Separator_Space covers the ordinary space and the other Unicode space characters. For
    // example, " \tr " becomes "r", while "r\n" keeps its line break.
    auto isBlank = [](QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text.at(begin)))
        ++begin;
    while (end > begin && isBlank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

std::optional<Hotkey> hotkeyOf(const QString& keyText, ModifierSet modifiers)
{
    const std::optional<KeyCode> key = HotkeyParser::parseKey(keyText);
    if (!key)
        return std::nullopt;
    // Every hot key built here gets the tap behaviour, whatever the key.
    return Hotkey(*key, modifiers, HotkeyBehavior::tap());
}

}  // namespace

std::optional<Hotkey> HotkeyParser::parse(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Any "+" chooses the word form, even "+" on its own, which has no pieces and gives no hot
    // key.
    if (trimmed.contains(QLatin1Char('+')))
        return parseWordForm(trimmed);
    const std::optional<KeyCode> key = parseKey(trimmed);
    // A key that needs modifiers is not accepted alone here; the symbol form then reads the same
    // text, with any symbols it contains.
    if (key && key->isUsableWithoutModifiers())
        return Hotkey(*key);
    return parseSymbolForm(trimmed);
}

std::optional<Hotkey> HotkeyParser::parseWordForm(const QString& text)
{
    // Example: "Shift+Cmd+R" becomes "shift", "cmd" and "r", which gives two modifiers and the key
    // candidate "r". The empty pieces in "Cmd++" are skipped, which leaves no key.
    const QStringList pieces = text.toLower().split(QLatin1Char('+'), Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    ModifierSet modifiers;
    std::optional<QString> keyCandidate;
    for (const QString& rawPiece : pieces) {
        const QString piece = trimBlanks(rawPiece);
        const auto word = modifierWords().constFind(piece);
        if (word != modifierWords().constEnd())
            modifiers.insert(*word);
        else
            keyCandidate = piece;
    }
    if (!keyCandidate)
        return std::nullopt;
    return hotkeyOf(*keyCandidate, modifiers);
}

std::optional<Hotkey> HotkeyParser::parseSymbolForm(const QString& text)
{
    QString rest = text;
    ModifierSet modifiers;
    for (const auto& [symbol, modifier] : modifierSymbols()) {
        // Every occurrence of a symbol is removed wherever it stands, so "R⌘" reads like "⌘R". The
        // spaces left between symbols are trimmed below.
        if (rest.contains(symbol)) {
            modifiers.insert(modifier);
            rest.remove(symbol);
        }
    }
    rest = rest.trimmed();
    if (rest.isEmpty())
        return std::nullopt;
    return hotkeyOf(rest, modifiers);
}

std::optional<KeyCode> HotkeyParser::parseKey(const QString& text)
{
    const QString lowered = text.toLower();
    // Names come first, then the alias table, then a linear scan of every key's symbol, where the
    // first key in allCases order that matches wins.
    if (std::optional<KeyCode> byName = KeyCode::fromName(lowered))
        return byName;
    const auto alias = keyAliases().constFind(lowered);
    if (alias != keyAliases().constEnd())
        return *alias;
    for (KeyCode key : KeyCode::allCases()) {
        if (key.symbol().toLower() == lowered)
            return key;
    }
    return std::nullopt;
}

std::optional<std::uint16_t> HotkeyParser::keyCode(const QString& text)
{
    const std::optional<KeyCode> key = parseKey(text);
    return key ? std::optional(key->rawValue()) : std::nullopt;
}

std::optional<QString> HotkeyParser::symbol(std::uint16_t keyCode)
{
    const std::optional<KeyCode> key = KeyCode::fromRawValue(keyCode);
    return key ? std::optional(key->symbol()) : std::nullopt;
}

std::optional<Hotkey> Hotkey::fromString(const QString& text)
{
    return HotkeyParser::parse(text);
}

}  // namespace HotkeyKit
