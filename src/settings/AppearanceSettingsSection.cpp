/*
 * Shows the interface style menu and the "Always Visible" toggle, each bound to AppSettings. The
 * toggle is shown only while the stored style converts to Compact. follow() reapplies that rule
 * once at construction and again on each change to the "interfaceStyle" key.
 */
#include "settings/AppearanceSettingsSection.h"

#include "settings/SectionBindings.h"
#include "settings/SettingsChoices.h"

#include "SettingsKitUI/SettingsPicker.h"
#include "SettingsKitUI/SettingsToggle.h"

namespace ondral {

AppearanceSettingsSection::AppearanceSettingsSection(AppSettings& settings, platform::NotificationCenter& notifications,
                                                     platform::Scheduler& scheduler, QWidget* parent)
    : SectionPage(QStringLiteral("AppearanceSettingsSection"), parent), settings_(settings)
{
    stylePicker_ = new SettingsKitUI::SettingsPicker<InterfaceStyle>(
        QStringLiteral("Interface Style"), QStringLiteral("Choose how the floating transcription window looks"),
        interfaceStyleBinding(settings, notifications, scheduler), SettingsKitUI::PickerStyle::menu);
    stylePicker_->setObjectName(QStringLiteral("interfaceStyle"));
    alwaysVisible_ = settingsToggle(QStringLiteral("alwaysVisibleInCompact"), QStringLiteral("Always Visible"),
                                    QStringLiteral("Keep compact window on top as a minimal pill"),
                                    alwaysVisibleBinding(settings, notifications));
    addGroup(QStringLiteral("Interface"), {stylePicker_, alwaysVisible_});

    // Changes to any other key leave the toggle as it is.
    connect(&settings_, &AppSettings::settingChanged, this, [this](const QString& key) {
        if (key == QStringLiteral("interfaceStyle"))
            follow();
    });
    follow();
}

bool AppearanceSettingsSection::showsAlwaysVisible() const
{
    // isHidden reflects the page's own setVisible calls even while the page is off screen.
    return !alwaysVisible_->isHidden();
}

void AppearanceSettingsSection::follow()
{
    // The stored value is converted first, so only a stored value that maps to Compact shows the
    // toggle.
    alwaysVisible_->setVisible(interfaceStyleFromStored(settings_.interfaceStyle()) == InterfaceStyle::Compact);
}

}  // namespace ondral
