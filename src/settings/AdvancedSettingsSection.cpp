/*
 * Shows a single row whose destructive Reset button opens a confirmation. Only that confirmation's
 * action calls reset.resetAll(). confirmation_ is a QPointer, so it becomes null when the box is
 * destroyed, and a later click can open a new one.
 */
#include "settings/AdvancedSettingsSection.h"

#include "settings/SettingsReset.h"

#include "overlay/CustomButtonStyle.h"

#include "SettingsKitUI/SettingsRows.h"

namespace ondral {

AdvancedSettingsSection::AdvancedSettingsSection(SettingsReset& reset, QWidget* parent)
    : SectionPage(QStringLiteral("AdvancedSettingsSection"), parent)
{
    resetButton_ = new StyledButton(QStringLiteral("Reset"), DestructiveButtonStyle{});
    resetButton_->setObjectName(QStringLiteral("resetAllSettings"));
    resetButton_->setDisplayScale(0.8);
    addGroup(QStringLiteral("Advanced"),
             {new SettingsKitUI::SettingsRow(QStringLiteral("Reset All Settings"),
                                             QStringLiteral("Restore all settings to their default values"), resetButton_)});

    // reset is captured by reference, so the SettingsReset must outlive this page.
    connect(resetButton_, &QAbstractButton::clicked, this, [this, &reset] {
        // A click while the box is still open does nothing, so at most one confirmation exists at
        // a time.
        if (confirmation_)
            return;
        confirmation_ = openConfirmation(
            this,
            {QStringLiteral("Reset All Settings?"),
             QStringLiteral("This will restore all settings to their default values. Your custom presets, "
                            "vocabulary rules and onboarding status are kept. This action cannot be undone."),
             QStringLiteral("Reset"), true},
            [&reset] { reset.resetAll(); });
    });
}

}  // namespace ondral
