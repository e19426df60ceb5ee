/*
 * Builds a picker row that puts either a segmented or a menu presentation, both fed the same
 * choice texts and selection binding, inside a vertical settings row titled with the picker's
 * title and description. The constructor builds once. After that, environmentChanged rebuilds only
 * when the effective style, or (for the segmented style) whether symbols are passed, differs from
 * what was last built. It then hands the change on to the base class.
 */
#include "SettingsKitUI/SettingsPicker.h"

#include "SettingsKitUI/Environment.h"
#include "SettingsKitUI/MenuPicker.h"
#include "SettingsKitUI/SegmentedPicker.h"
#include "SettingsKitUI/SettingsRows.h"

#include <QBoxLayout>

namespace SettingsKitUI {

SettingsPickerCore::SettingsPickerCore(const QString& title, const std::optional<QString>& description,
                                       ChoiceTexts texts, Binding<int> selection, std::optional<PickerStyle> style,
                                       SymbolLookup symbols, QWidget* parent)
    : SettingsControl(parent),
      title_(title),
      description_(description),
      texts_(std::move(texts)),
      selection_(std::move(selection)),
      style_(style),
      symbols_(std::move(symbols))
{
    setObjectName(QStringLiteral("SettingsPicker"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    build();
}

PickerStyle SettingsPickerCore::effectiveStyle() const
{
    // A style given at construction always wins; the environment's picker configuration is read
    // only when none was given.
    return style_ ? *style_ : settingsPickerConfiguration(*this).style;
}

void SettingsPickerCore::environmentChanged()
{
    const PickerStyle style = effectiveStyle();
    // Symbols matter only for the segmented style, so with the menu style a change of the icon
    // setting never causes a rebuild.
    const bool symbols = style == PickerStyle::segmented && settingsPickerConfiguration(*this).showsIcons && symbols_;
    if (builtStyle_ != style || (style == PickerStyle::segmented && symbols != passesSymbols_))
        build();
    SettingsControl::environmentChanged();
}

void SettingsPickerCore::build()
{
    const PickerStyle style = effectiveStyle();
    builtStyle_ = style;
    passesSymbols_ = false;
    if (style == PickerStyle::segmented) {
        // The configuration is read for the symbol switch only when the segmented control is built.
        passesSymbols_ = settingsPickerConfiguration(*this).showsIcons && symbols_;
        presentation_ = new SegmentedPickerCore(texts_, selection_, passesSymbols_ ? symbols_ : SymbolLookup());
    } else {
        presentation_ = new MenuPickerCore(texts_, selection_);
    }
    auto* row = new VerticalSettingsRow(title_, description_, presentation_, this);
    // The new row is made before the old one is deleted; the old presentation sits in the old
    // row's layout and goes with it.
    delete row_;
    row_ = row;
    layout()->addWidget(row_);
}

}  // namespace SettingsKitUI
