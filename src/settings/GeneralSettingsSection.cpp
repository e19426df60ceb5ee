/*
 * Builds two settings pages out of switch rows: the General page with one Startup card, and the
 * Privacy page with a Privacy & Security card and a Cloud Providers card. Most switches read and
 * write one AppSettings value through settingBinding, which also follows changes made elsewhere.
 * The taskbar switch uses a binding that posts a notification after each write. The
 * crash-reporting row has no setting behind it and is shown disabled.
 */
#include "settings/GeneralSettingsSection.h"

#include "settings/SectionBindings.h"

#include "SettingsKitUI/SettingsToggle.h"

namespace ondral {

// The notification centre is only handed to the taskbar binding, which keeps a reference to it. It
// and `settings` must outlive the page's controls.
GeneralSettingsSection::GeneralSettingsSection(AppSettings& settings, platform::NotificationCenter& notifications,
                                               QWidget* parent)
    : SectionPage(QStringLiteral("GeneralSettingsSection"), parent)
{
    // Each row's object name is the stored key it shows. The "Show in Taskbar" row keeps the name
    // showInMenuBar even though its label differs.
    addGroup(QStringLiteral("Startup"),
             {settingsToggle(QStringLiteral("launchAtLogin"), QStringLiteral("Launch at Login"),
                     QStringLiteral("Start Ondral when you log in"),
                     settingBinding(settings, &AppSettings::launchAtLogin, &AppSettings::setLaunchAtLogin)),
              settingsToggle(QStringLiteral("showInMenuBar"), QStringLiteral("Show in Taskbar"),
                     QStringLiteral("List Ondral's windows in the taskbar"), showInMenuBarBinding(settings, notifications))});
}

PrivacySettingsSection::PrivacySettingsSection(AppSettings& settings, QWidget* parent)
    : SectionPage(QStringLiteral("PrivacySettingsSection"), parent)
{
    // Cards stack from the top in the order addGroup is called, so this card sits above the Cloud
    // Providers card.
    addGroup(QStringLiteral("Privacy & Security"),
             {settingsToggle(QStringLiteral("restoreClipboardAfterPaste"), QStringLiteral("Restore Clipboard After Paste"),
                     QStringLiteral("Restore previously copied content after pasting transcription"),
                     settingBinding(settings, &AppSettings::restoreClipboardAfterPaste,
                                    &AppSettings::setRestoreClipboardAfterPaste)),
              unavailableToggle(QStringLiteral("crashReportingEnabled"), QStringLiteral("Enable Crash Reporting"),
                     QStringLiteral("Not available: Ondral sends no crash reports"))});
    // A second card on the same page, placed kGroupSpacing below the first.
    addGroup(QStringLiteral("Cloud Providers"),
             {settingsToggle(QStringLiteral("ephemeralAudioForCloud"), QStringLiteral("Use Ephemeral Audio for Cloud"),
                     QStringLiteral("Do not save audio files when using remote providers"),
                     settingBinding(settings, &AppSettings::ephemeralAudioForCloud, &AppSettings::setEphemeralAudioForCloud))});
}

}  // namespace ondral
