#pragma once

#include "SettingsKitUI/Choice.h"
#include "SettingsKitUI/Configurations.h"
#include "SettingsKitUI/SettingsControl.h"

#include <optional>

namespace SettingsKitUI {

class VerticalSettingsRow;

// The settings row that chooses one case of a small set: a title (and an
// optional description) above either a segmented control or a drop-down
// list. The picker's own style decides; without one, the picker
// configuration of the environment does, and it also decides whether the
// caller's symbols reach the segmented control (the list shows none).
class SettingsPickerCore : public SettingsControl {
    Q_OBJECT
public:
    SettingsPickerCore(const QString& title, const std::optional<QString>& description, ChoiceTexts texts,
                       Binding<int> selection, std::optional<PickerStyle> style, SymbolLookup symbols,
                       QWidget* parent = nullptr);

    // The style drawn now: the picker's own, else the environment's.
    PickerStyle effectiveStyle() const;
    // Whether the segmented control was given the caller's symbols.
    bool passesSymbols() const { return passesSymbols_; }
    // The presentation drawn now (a MenuPickerCore or a SegmentedPickerCore).
    QWidget* presentation() const { return presentation_; }
    VerticalSettingsRow* row() const { return row_; }

protected:
    void environmentChanged() override;

private:
    void build();

    QString title_;
    std::optional<QString> description_;
    ChoiceTexts texts_;
    Binding<int> selection_;
    std::optional<PickerStyle> style_;
    SymbolLookup symbols_;
    std::optional<PickerStyle> builtStyle_;
    bool passesSymbols_ = false;
    VerticalSettingsRow* row_ = nullptr;
    QWidget* presentation_ = nullptr;
};

// The picker for an option type.
template <Choice T>
class SettingsPicker : public SettingsPickerCore {
public:
    SettingsPicker(const QString& title, const std::optional<QString>& description, Binding<T> selection,
                   std::optional<PickerStyle> style = std::nullopt, std::optional<SymbolMap<T>> icons = std::nullopt,
                   QWidget* parent = nullptr)
        : SettingsPickerCore(title, description, choice::texts<T>(), choice::position(selection), style,
                             choice::symbols<T>(icons), parent)
    {
    }
};

}  // namespace SettingsKitUI
