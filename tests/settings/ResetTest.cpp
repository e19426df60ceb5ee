// "Reset All Settings": what it removes, what it keeps, and that the
// application shows the defaults at once.
#include "SettingsFixture.h"

#include "core/DeviceIdentifier.h"
#include "dictation/EngineDeviceIdentifier.h"
#include "core/ReferenceDate.h"

#include <QSignalSpy>

using namespace ondral;

namespace {

// The toggle-recording hotkey the second test expects after reset: R with Command and Shift. SetUp
// writes a different value straight under "shortcut_recordingToggle", so this can only come back
// if reset clears that entry and re-registers the default.
const HotkeyKit::Hotkey kDefaultToggle(HotkeyKit::KeyCode::R, HotkeyKit::ModifierSet::commandShift);
// The one scripted input. SetUp selects availableDevices().at(1), so once this device is scripted
// and refreshed the manager's list must hold at least two entries.
const platform::CaptureDeviceInfo kUsb{QStringLiteral("usb-1"), QStringLiteral("USB Microphone")};

// Builds the same preset, with a fixed id, on every call. The copy passed to addCustomPreset and
// the one passed to selectCustomPreset therefore compare equal, and the second test can find the
// survivor by name. A fixed createdAt keeps the preset the same from run to run.
CustomPreset customPreset()
{
    CustomPreset p;
    p.id = QUuid::fromString(QStringLiteral("{6f1c2a7e-0b4d-4c8e-9a1f-2b3c4d5e6f70}"));
    p.name = QStringLiteral("Polite");
    p.icon = QStringLiteral("star");
    p.instructions = QStringLiteral("Rewrite politely");
    p.createdAt = dateFromReferenceSeconds(1000);
    return p;
}

// SetUp moves every kind of setting away from its default and then drops the posts it caused. A
// test therefore sees only what reset itself posts.
class SettingsResetTest : public test::SettingsFixture {
protected:
    void SetUp() override
    {
        // A user who changed a lot.
        settings.setShowInMenuBar(false);
        settings.setInterfaceStyle(QStringLiteral("compact"));
        settings.setAlwaysVisibleInCompact(true);
        settings.setTranscriptionLanguage(QStringLiteral("de"));
        settings.setDebugMode(true);
        settings.setLaunchAtLogin(true);
        settings.setRecordShortcut(QStringLiteral("Ctrl+Option+T"));
        settings.setOnboardingCompleted(true);
        const VocabularyRules rules{{QUuid::createUuid(), QStringLiteral("gizmo"), QStringLiteral("GizMo")}};
        settings.setVocabularyGlobal(rules);
        settings.setVocabularyByBundleId({{QStringLiteral("org.example.Editor"), rules}});
        // A stored entry under a vocabulary key whose bytes cannot be read as rules. The first
        // test adds it to the kept set, so reset must leave alone even an entry it cannot decode.
        defaults.setObject(QStringLiteral("vocabularyByBundleId.unreadable"), QByteArray("{broken"));
        // Adding, selecting the custom preset and then selecting Email leaves a built-in selected
        // with a custom preset stored. Reset must return the selection to Raw and no custom preset
        // while keeping the preset itself.
        presets.addCustomPreset(customPreset());
        presets.selectCustomPreset(customPreset());
        presets.selectPreset(TranscriptionPreset::Email);
        inputs.setDevices({kUsb}, std::nullopt);
        // The refresh picks up the scripted device, so it is in availableDevices before the
        // selection on the next line.
        devices.refreshDevices();
        devices.selectDevice(devices.availableDevices().at(1));
        // Identity values written straight to the store. The first test requires every kept key to
        // hold a valid value before reset, so these give it something to compare.
        defaults.setObject(DeviceIdentifier::kFallbackKey, QStringLiteral("B3F0C7A2-0000-4000-8000-000000000001"));
        defaults.setObject(EngineDeviceIdentifier::kStorageKey, QStringLiteral("engine-device"));
        // Entries the settings object never writes. The first test expects both gone after reset,
        // so reset clears foreign keys too and not only the ones it knows.
        defaults.setObject(QStringLiteral("AutoUpdateKit.SkippedVersion"), QStringLiteral("2.0"));
        defaults.setObject(QStringLiteral("shortcut_recordingToggle"), QStringLiteral("fn"));
        // Registers the shortcuts while the store holds a non-default toggle. Reset then has to
        // replace a live registration, not just a stored text.
        shortcuts.registerShortcuts();
        takePosted();
    }
};

TEST_F(SettingsResetTest, KeepsTheUsersContentAndIdentityAndRemovesEverythingElse)
{
    // Snapshots every kept value before reset, together with the unreadable vocabulary entry that
    // reset must also keep.
    QMap<QString, QVariant> keptBefore;
    for (const QString& key : SettingsReset::keptKeys())
        keptBefore.insert(key, defaults.storedObject(key));
    keptBefore.insert(QStringLiteral("vocabularyByBundleId.unreadable"),
                      defaults.storedObject(QStringLiteral("vocabularyByBundleId.unreadable")));

    // At no moment does the store hold less than what is kept.
    int checks = 0;
    // Rechecks all kept values on every change signal during reset. A reset that cleared the whole
    // store and wrote the kept values back would pass the final check but fail here. An ASSERT
    // failure inside the lambda returns only from the lambda, so the failure is still reported.
    QObject::connect(&defaults, &platform::UserDefaults::changed, &defaults, [&] {
        ++checks;
        for (auto it = keptBefore.cbegin(); it != keptBefore.cend(); ++it)
            ASSERT_EQ(defaults.storedObject(it.key()), it.value()) << it.key().toStdString();
    });
    reset.resetAll();
    // Without at least one signal the check above would have proved nothing.
    EXPECT_GT(checks, 0);

    for (auto it = keptBefore.cbegin(); it != keptBefore.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        // An absent key would equal an absent key after reset, so the value is first required to
        // have existed.
        EXPECT_TRUE(it.value().isValid());
        EXPECT_EQ(defaults.storedObject(it.key()), it.value());
    }
    for (const char* gone : {"showInMenuBar", "interfaceStyle", "transcriptionLanguage", "debugMode", "recordShortcut",
                             "selectedTranscriptionPreset", "AutoUpdateKit.SkippedVersion", "shortcut_recordingToggle"}) {
        SCOPED_TRACE(gone);
        EXPECT_FALSE(defaults.storedObject(QString::fromLatin1(gone)).isValid());
    }
    // The registered defaults must survive, so that reads after reset still fall back to defaults
    // instead of to nothing.
    EXPECT_FALSE(defaults.registeredDefaults().isEmpty());
}

TEST_F(SettingsResetTest, TheApplicationShowsTheDefaultsAtOnce)
{
    QStringList changed;
    QObject::connect(&settings, &AppSettings::settingChanged, &settings, [&changed](const QString& key) { changed << key; });
    // Precondition: SetUp's setLaunchAtLogin(true) registered the login item, so the later
    // NotRegistered shows that reset undid it.
    ASSERT_EQ(loginItems.status(), platform::LoginItems::Status::Enabled);

    reset.resetAll();

    // The settings object.
    EXPECT_TRUE(settings.showInMenuBar());
    EXPECT_EQ(settings.interfaceStyle(), QStringLiteral("full"));
    EXPECT_FALSE(settings.alwaysVisibleInCompact());
    EXPECT_EQ(settings.transcriptionLanguage(), QStringLiteral("auto"));
    EXPECT_FALSE(settings.debugMode());
    // Onboarding state and the global vocabulary count as the user's content and survive. Because
    // they do not change, no settingChanged is sent for them.
    EXPECT_TRUE(settings.onboardingCompleted());
    EXPECT_EQ(settings.vocabularyGlobal().size(), 1);
    // Each reset key is announced, so views bound to the settings object refresh at once without
    // being reopened.
    for (const char* key : {"showInMenuBar", "interfaceStyle", "transcriptionLanguage", "debugMode", "launchAtLogin"})
        EXPECT_TRUE(changed.contains(QLatin1String(key))) << key;
    EXPECT_FALSE(changed.contains(QStringLiteral("onboardingCompleted")));
    EXPECT_FALSE(changed.contains(QStringLiteral("vocabularyGlobal")));

    // The login item, the presets, the input, the shortcuts and the shell.
    EXPECT_FALSE(settings.launchAtLogin());
    // Reset unregisters the login item as well as clearing the flag.
    EXPECT_EQ(loginItems.status(), platform::LoginItems::Status::NotRegistered);
    EXPECT_EQ(presets.selectedPreset(), TranscriptionPreset::Raw);
    EXPECT_EQ(presets.selectedCustomPreset(), std::nullopt);
    ASSERT_EQ(presets.customPresets().size(), 1);
    EXPECT_EQ(presets.customPresets().first().name, QStringLiteral("Polite"));
    EXPECT_EQ(devices.selectedDevice(), AudioDevice::systemDefault());
    EXPECT_EQ(hotkeyManager.hotkey(ShortcutManager::toggleRecordingIdentifier), kDefaultToggle);
    // Exactly these two posts, in this order. takePosted also empties the record.
    EXPECT_EQ(takePosted(), (QStringList{"menuBarVisibilityChanged", "interfaceStyleChanged"}));
}

}  // namespace
