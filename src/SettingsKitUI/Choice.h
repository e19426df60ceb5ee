#pragma once

#include "SettingsKitUI/Binding.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <concepts>
#include <functional>
#include <optional>
#include <utility>

namespace SettingsKitUI {

// What the choice controls need of an option type T, given by specialising
// ChoiceTraits<T> beside T:
//   static QList<T> allCases();               the choices, in order
//   static QString description(const T&);     the text shown for a choice, verbatim
//   static QString rawValue(const T&);        a choice's stable identity as text
template <typename T>
struct ChoiceTraits;

template <typename T>
concept Choice = std::equality_comparable<T> && requires(const T& value) {
    { ChoiceTraits<T>::allCases() } -> std::convertible_to<QList<T>>;
    { ChoiceTraits<T>::description(value) } -> std::convertible_to<QString>;
    { ChoiceTraits<T>::rawValue(value) } -> std::convertible_to<QString>;
};

// A symbol name per choice; a choice without an entry has none.
template <typename T>
using SymbolMap = QList<std::pair<T, QString>>;

// The widget cores behind the choice controls work with positions in the
// case list; these turn a typed choice into that form.

// The texts of the cases, read afresh (the case list may change, e.g. devices).
using ChoiceTexts = std::function<QStringList()>;
// The symbol a caller gave the case at a position, if any.
using SymbolLookup = std::function<std::optional<QString>(int index)>;

namespace choice {

template <Choice T>
ChoiceTexts texts()
{
    return [] {
        QStringList texts;
        for (const T& value : ChoiceTraits<T>::allCases())
            texts << ChoiceTraits<T>::description(value);
        return texts;
    };
}

// The position of the bound value among the cases `cases()` gives, read
// afresh each time (-1 when it is none of them); writing a position writes
// the case there, and a position outside the list writes the bound value again.
template <typename T, std::invocable Cases>
Binding<int> positionAmong(Cases cases, const Binding<T>& selection)
{
    return Binding<int>::mapped(
        selection, [cases](const T& value) { return static_cast<int>(cases().indexOf(value)); },
        [cases, selection](const int& index) {
            const QList<T> list = cases();
            return index >= 0 && index < list.size() ? list.at(index) : selection.value();
        });
}

// The same among a fixed list of cases.
template <typename T>
Binding<int> positionIn(QList<T> cases, const Binding<T>& selection)
{
    return positionAmong([cases = std::move(cases)] { return cases; }, selection);
}

// The position of the bound value in the option type's case list.
template <Choice T>
Binding<int> position(const Binding<T>& selection)
{
    return positionAmong([] { return ChoiceTraits<T>::allCases(); }, selection);
}

template <Choice T>
SymbolLookup symbols(const std::optional<SymbolMap<T>>& map)
{
    if (!map)
        return {};
    return [map = *map](int index) -> std::optional<QString> {
        const QList<T> cases = ChoiceTraits<T>::allCases();
        if (index < 0 || index >= cases.size())
            return std::nullopt;
        for (const auto& [value, symbol] : map) {
            if (value == cases.at(index))
                return symbol;
        }
        return std::nullopt;
    };
}

}  // namespace choice

}  // namespace SettingsKitUI
