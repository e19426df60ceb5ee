/*
 * Builds the look of the application's windows: a fixed near-black backdrop, a palette whose
 * surface roles are shades of that backdrop and whose text and accent roles come from the settings
 * theme, and a helper that puts both on a widget. windowPalette calls windowBackdrop and
 * DesignSystem::settingsTheme afresh on each call, and useWindowLook applies the palette and the
 * theme together to one widget.
 */
#include "overlay/WindowLook.h"

#include "overlay/DesignSystem.h"

#include "SettingsKitUI/Environment.h"
#include "SettingsKitUI/SettingsTheme.h"

#include <QWidget>

namespace ondral {

QColor windowBackdrop()
{
    return QColor::fromRgbF(0.06f, 0.07f, 0.09f);
}

QPalette windowPalette()
{
    const SettingsKitUI::SettingsTheme& theme = DesignSystem::settingsTheme();
    const QColor backdrop = windowBackdrop();
    // Text and accent are resolved once with a default-constructed argument, so every colour group
    // gets the same two colours.
    const QColor text = theme.primaryText.resolve({});
    const QColor accent = theme.accentColor.resolve({});
    // White at alpha 110 of 255, used for placeholder text in every group and for the text roles
    // in the Disabled group only.
    const QColor faded(255, 255, 255, 110);
    QPalette palette;
    // All three groups get the same surface colours, so an unfocused window looks like a focused
    // one; only the text roles differ in Disabled.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        palette.setColor(group, QPalette::Window, backdrop);
        // lighter(n) scales brightness to n percent, so Base (140) sits just above the backdrop
        // and Light (220) is the brightest; darker(150) divides brightness by 1.5.
        palette.setColor(group, QPalette::Base, backdrop.lighter(140));
        palette.setColor(group, QPalette::AlternateBase, backdrop.lighter(160));
        palette.setColor(group, QPalette::Button, backdrop.lighter(180));
        palette.setColor(group, QPalette::Light, backdrop.lighter(220));
        palette.setColor(group, QPalette::Midlight, backdrop.lighter(200));
        palette.setColor(group, QPalette::Mid, backdrop.lighter(150));
        palette.setColor(group, QPalette::Dark, backdrop.darker(150));
        palette.setColor(group, QPalette::Shadow, Qt::black);
        for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::BrightText})
            palette.setColor(group, role, disabled ? faded : text);
        palette.setColor(group, QPalette::PlaceholderText, faded);
        palette.setColor(group, QPalette::Highlight, accent);
        palette.setColor(group, QPalette::HighlightedText, text);
        palette.setColor(group, QPalette::Link, accent);
    }
    return palette;
}

void useWindowLook(QWidget& scope)
{
    // Qt passes a widget's palette on to its children, so everything inside `scope` draws with it.
    scope.setPalette(windowPalette());
    SettingsKitUI::setSettingsTheme(scope, DesignSystem::settingsTheme());
}

}  // namespace ondral
