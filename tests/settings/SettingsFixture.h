/*
 * Sets up the settings services over in-memory and fake platform pieces, so tests can drive reset,
 * the section builder and the window controller without a real desktop. Members are built in the
 * order they are declared, and each is handed ones declared above it: the store and login items
 * before AppSettings, the clock before the scheduler, the managers before SettingsReset, and all
 * of these before SettingsSectionBuilder. The constructor turns animations off for the test's
 * lifetime and records the name of every post of five notifications in posted. takePosted hands
 * over that record and starts a new one, so a test sees only what was posted after its last call.
 */
#pragma once

// The settings window's services over fakes: settings in memory, a device
// manager on scripted inputs, the preset and shortcut managers, a manual
// clock and scheduler, and a notification centre whose posts are recorded.

#include "settings/SettingsReset.h"
#include "settings/SettingsSectionBuilder.h"

#include "audio/AudioDeviceManager.h"
#include "core/AppSettings.h"
#include "dictation/PresetManager.h"
#include "platform/InMemoryUserDefaults.h"
#include "platform/NotificationCenter.h"
#include "platform/fake/FakeAccessibility.h"
#include "platform/fake/FakeAudioDeviceProvider.h"
#include "platform/fake/FakeHotKeyService.h"
#include "platform/fake/FakeLoginItems.h"
#include "platform/fake/FakeMicrophoneAccess.h"
#include "platform/fake/ManualClock.h"
#include "platform/fake/ManualScheduler.h"
#include "platform/fake/RecordingURLOpener.h"
#include "shortcuts/ShortcutManager.h"

#include "SettingsKitUI/Motion.h"

#include <gtest/gtest.h>

namespace ondral::test {

inline const QString kDomain = QStringLiteral("com.tessaro.Ondral");

class SettingsFixture : public ::testing::Test {
protected:
    SettingsFixture()
    {
        // With animations off, showing, hiding and resizing take effect at once, and tests can
        // check geometry without waiting. The destructor turns them back on so later tests start
        // from the library's normal state.
        SettingsKitUI::setAnimationsEnabled(false);
        // Only these five names are observed. A post under any other name never reaches posted, so
        // comparisons such as an exact list of posts cover just these.
        for (const char* name : {"menuBarVisibilityChanged", "interfaceStyleChanged", "openTranscriptionWindow",
                                 "hideTranscriptionWindow", "openOnboardingWindow"}) {
            // Each observed post must carry an empty userInfo, and a post that has one fails the
            // running test. The name is appended in order of arrival.
            notifications.observe(QString::fromLatin1(name), &notifications, [this](const platform::Notification& n) {
                EXPECT_TRUE(n.userInfo.isEmpty());
                posted << n.name;
            });
        }
        // Lets the shortcut manager read the fake accessibility state before any test registers
        // shortcuts or builds a page.
        shortcuts.checkAccessibilityPermissions();
    }
    ~SettingsFixture() override { SettingsKitUI::setAnimationsEnabled(true); }

    // The posts recorded so far, forgotten.
    QStringList takePosted() { return std::exchange(posted, {}); }

    // Declared first because settings, presets and the builder all read and write this one store,
    // and later members are initialised after it.
    platform::InMemoryUserDefaults defaults{kDomain};
    platform::fake::FakeLoginItems loginItems;
    AppSettings settings{defaults, loginItems, kDomain};
    platform::fake::ManualClock clock;
    platform::fake::ManualScheduler scheduler{clock};
    platform::NotificationCenter notifications;
    QStringList posted;
    platform::fake::FakeAudioDeviceProvider inputs;
    platform::fake::FakeMicrophoneAccess microphone;
    AudioDeviceManager devices{inputs, microphone, settings};
    PresetManager presets{defaults, notifications, clock};
    platform::fake::FakeHotKeyService hotKeys;
    // The empty callbacks here and at 533 throw away the managers' log lines.
    HotkeyKit::HotkeyManager hotkeyManager{hotKeys, scheduler, clock, [](const QString&) {}};
    platform::fake::FakeAccessibility accessibility;
    ShortcutManager shortcuts{hotkeyManager, settings, accessibility, notifications, [](const QString&) {}};
    // Reset is handed the same settings, presets, devices, shortcuts and notifications a test
    // inspects, so its effects show up directly on those members.
    SettingsReset reset{{settings, presets, devices, shortcuts, notifications}};
    platform::fake::RecordingURLOpener urls;
    AboutInfo about{QStringLiteral("1.2.0"), QStringLiteral("45"), QStringLiteral("Debian GNU/Linux 12 (bookworm)")};
    // The builder gets the reset object, so an Advanced page it builds acts on this fixture's
    // state.
    SettingsSectionBuilder builder{{settings, devices, reset, notifications, scheduler, urls, about}};
};

}  // namespace ondral::test
