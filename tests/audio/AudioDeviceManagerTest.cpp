/*
 * Exercises AudioDeviceManager against a fake device provider, fake microphone access and
 * AppSettings kept in in-memory defaults, covering how devices are listed, how a stored choice is
 * restored and saved, how plugging devices in or out is handled and how the permission status is
 * cached. Each test scripts the provider before calling makeManager, because the expectations
 * right after construction show the manager has already listed devices and restored its choice.
 * Messages logged under the "audio" category are captured by the fixture's LogCapture and compared
 * as plain strings.
 */
#include "audio/AudioDeviceManager.h"
#include "core/AppSettings.h"
#include "core/Logging.h"
#include "platform/InMemoryUserDefaults.h"
#include "platform/fake/FakeAudioDeviceProvider.h"
#include "platform/fake/FakeLoginItems.h"
#include "platform/fake/FakeMicrophoneAccess.h"

#include "support/EventLoop.h"
#include "support/LogCapture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace ondral;
using platform::CaptureDeviceInfo;
using platform::MicrophoneAuthorization;

namespace {

// Two capture devices shared by the tests, each built from a unique id and a display name.
const CaptureDeviceInfo kBuiltIn{QStringLiteral("alsa_input.pci.analog"), QStringLiteral("Built-in Microphone")};
const CaptureDeviceInfo kUsb{QStringLiteral("alsa_input.usb.mic"), QStringLiteral("USB Mic")};

class AudioDeviceManagerTest : public ::testing::Test {
protected:
    // Builds a fresh manager on the fixture's fakes, so script the provider and set any stored
    // choice before calling this.
    std::unique_ptr<AudioDeviceManager> makeManager()
    {
        return std::make_unique<AudioDeviceManager>(provider, microphone, settings);
    }

    // Turns a device list into one string per device, with "*" added to each default entry, so a
    // single comparison checks both the order and the default flags, e.g. "Built-in Microphone*".
    static QStringList names(const QList<AudioDevice>& devices)
    {
        QStringList result;
        for (const AudioDevice& device : devices)
            result << device.name + (device.isDefault ? QStringLiteral("*") : QString());
        return result;
    }

    platform::fake::FakeAudioDeviceProvider provider;
    platform::fake::FakeMicrophoneAccess microphone;
    platform::InMemoryUserDefaults defaults;
    platform::fake::FakeLoginItems loginItems;
    // Built on `defaults`, so a test can write the legacy key straight into `defaults` and the
    // newer setting through `settings`; it is declared after `defaults` and `loginItems` because
    // members are initialised in declaration order.
    AppSettings settings{defaults, loginItems, QStringLiteral("test")};
    test::LogCapture log;
};

TEST_F(AudioDeviceManagerTest, FirstLaunchListsDefaultsFirstAndSelectsSystemDefault)
{
    provider.script({kUsb, kBuiltIn}, kBuiltIn);
    const auto manager = makeManager();
    // With nothing stored, the selection is the synthetic system default entry rather than a
    // provider device.
    EXPECT_EQ(manager->selectedDevice(), AudioDevice::systemDefault());
    // Both default entries lead, ordered by name between themselves.
    EXPECT_EQ(names(manager->availableDevices()),
              (QStringList{"Built-in Microphone*", "System Default*", "USB Mic"}));
    // The first entry keeps the provider's unique id as its uid, so it stays distinct from the
    // "System Default" entry that is also starred.
    EXPECT_EQ(manager->availableDevices()[0].uid, kBuiltIn.uniqueId);
    // The count of 3 includes the synthetic "System Default" entry as well as the two provider
    // devices.
    EXPECT_EQ(log->messages(QStringLiteral("audio")), QStringList{"Found 3 audio input devices"});
}

TEST_F(AudioDeviceManagerTest, SortsByNameIgnoringCaseAndDropsRepeatedIdentifiers)
{
    const CaptureDeviceInfo desk{QStringLiteral("desk"), QStringLiteral("Desk Microphone")};
    const CaptureDeviceInfo beta{QStringLiteral("b"), QStringLiteral("Beta")};
    const CaptureDeviceInfo alpha{QStringLiteral("a"), QStringLiteral("alpha")};
    const CaptureDeviceInfo betaAgain{QStringLiteral("b"), QStringLiteral("Beta (again)")};
    // The second "b" entry and the provider entry whose id is "default" are both absent from the
    // expected list, and "alpha" sorts before "Beta" because case is ignored.
    provider.script({beta, desk, alpha, betaAgain, {QStringLiteral("default"), QStringLiteral("Pretender")}}, desk);
    const auto manager = makeManager();
    EXPECT_EQ(names(manager->availableDevices()), (QStringList{"Desk Microphone*", "System Default*", "alpha", "Beta"}));

    // Without any input, "System Default" stands alone; with no default input, no input is marked.
    provider.script({alpha}, std::nullopt);
    // refreshDevices re-reads the provider on demand, without waiting for a change notification.
    manager->refreshDevices();
    EXPECT_EQ(names(manager->availableDevices()), (QStringList{"System Default*", "alpha"}));
    provider.script({}, std::nullopt);
    manager->refreshDevices();
    // With an empty provider, allDevices holds only the system default entry.
    EXPECT_EQ(manager->allDevices(), QList<AudioDevice>{AudioDevice::systemDefault()});
}

TEST_F(AudioDeviceManagerTest, RestoresTheStoredChoiceSettingFirst)
{
    // `setting` is the AppSettings value, `legacyKey` is the raw string under kSelectedDeviceKey
    // (absent when nullopt), and `selected` is the id the new manager should pick.
    struct Case {
        const char* name;
        std::optional<QString> setting;
        std::optional<QString> legacyKey;
        QString selected;
    };
    // In "unplugged", the setting "gone" matches no device and the result is "default" even though
    // the legacy key names the USB mic, so the legacy key is not tried once a setting exists.
    const std::vector<Case> cases{
        {"setting wins", kUsb.uniqueId, kBuiltIn.uniqueId, kUsb.uniqueId},
        {"key alone", std::nullopt, kBuiltIn.uniqueId, kBuiltIn.uniqueId},
        {"default", QStringLiteral("default"), std::nullopt, QStringLiteral("default")},
        {"unplugged", QStringLiteral("gone"), kUsb.uniqueId, QStringLiteral("default")},
        {"nothing stored", std::nullopt, std::nullopt, QStringLiteral("default")},
    };
    provider.script({kBuiltIn, kUsb}, kBuiltIn);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.setSelectedInputDeviceID(c.setting);
        // An empty QVariant clears the key, so no value carries over from the previous case.
        defaults.setObject(AudioDeviceManager::kSelectedDeviceKey, c.legacyKey ? QVariant(*c.legacyKey) : QVariant());
        const auto manager = makeManager();
        EXPECT_EQ(manager->selectedDevice().id, c.selected);
        // What could not be restored is left stored as it was.
        EXPECT_EQ(settings.selectedInputDeviceID(), c.setting);
        EXPECT_EQ(defaults.stringValue(AudioDeviceManager::kSelectedDeviceKey), c.legacyKey);
    }
}

TEST_F(AudioDeviceManagerTest, SelectingStoresBothKeysAndIgnoresUnknownDevices)
{
    provider.script({kBuiltIn, kUsb}, kBuiltIn);
    const auto manager = makeManager();
    // The spy is attached after construction, so restoring the choice on start-up is not counted.
    QSignalSpy changed(manager.get(), &AudioDeviceManager::selectedDeviceChanged);
    // Drops the "Found … devices" line so only the selection messages are compared.
    log->clear();

    // The last entry is the USB mic, because both default entries sort first.
    const AudioDevice usb = manager->availableDevices().last();
    manager->selectDevice(usb);
    EXPECT_EQ(manager->selectedDevice(), usb);
    EXPECT_EQ(settings.selectedInputDeviceID(), kUsb.uniqueId);
    EXPECT_EQ(defaults.stringValue(AudioDeviceManager::kSelectedDeviceKey), kUsb.uniqueId);
    EXPECT_EQ(changed.count(), 1);

    // Again: stored and logged again, but observers hear nothing new.
    defaults.removeObject(AudioDeviceManager::kSelectedDeviceKey);
    // The stored key was removed beforehand, so its reappearance shows that selecting the current
    // device writes the choice again.
    manager->selectDevice(usb);
    EXPECT_EQ(defaults.stringValue(AudioDeviceManager::kSelectedDeviceKey), kUsb.uniqueId);
    EXPECT_EQ(changed.count(), 1);

    // Not listed and not default: ignored without a trace.
    manager->selectDevice({QStringLiteral("ghost"), QStringLiteral("Ghost"), QStringLiteral("ghost"), false});
    EXPECT_EQ(manager->selectedDevice(), usb);
    // Not listed but default: accepted.
    manager->selectDevice({QStringLiteral("other-default"), QStringLiteral("Other"), QString(), true});
    EXPECT_EQ(manager->selectedDevice().id, "other-default");
    EXPECT_EQ(settings.selectedInputDeviceID(), QStringLiteral("other-default"));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(log->messages(QStringLiteral("audio")),
              (QStringList{"Selected audio device: USB Mic", "Selected audio device: USB Mic", "Selected audio device: Other"}));
}

TEST_F(AudioDeviceManagerTest, PluggingRefreshesTheListButKeepsTheChoice)
{
    provider.script({kBuiltIn, kUsb}, kBuiltIn);
    const auto manager = makeManager();
    manager->selectDevice(manager->availableDevices().last());
    // The spies are created after the selection, so they count only what the plug change causes.
    QSignalSpy listChanged(manager.get(), &AudioDeviceManager::availableDevicesChanged);
    QSignalSpy selectionChanged(manager.get(), &AudioDeviceManager::selectedDeviceChanged);

    provider.setDevices({kBuiltIn}, kBuiltIn);  // the USB microphone is unplugged
    // The fake delivers the device change through the event loop, so the test spins it until the
    // list signal fires.
    ASSERT_TRUE(ondral::test::waitUntil([&] { return listChanged.count() == 1; }));
    // Two entries: the built-in mic plus "System Default".
    EXPECT_EQ(manager->availableDevices().size(), 2);
    // The unplugged USB mic stays selected by id, and no selection change is reported.
    EXPECT_EQ(manager->selectedDevice().id, kUsb.uniqueId);
    EXPECT_EQ(selectionChanged.count(), 0);

    // A rename that keeps the order updates the list silently.
    const CaptureDeviceInfo renamed{kBuiltIn.uniqueId, QStringLiteral("Internal Mic")};
    provider.setDevices({renamed}, renamed);
    // The test waits on the name because no new list signal is expected for a rename that keeps
    // the order.
    ASSERT_TRUE(ondral::test::waitUntil([&] { return manager->availableDevices()[0].name == "Internal Mic"; }));
    EXPECT_EQ(listChanged.count(), 1);
}

TEST_F(AudioDeviceManagerTest, PermissionStateIsReadOnceAndNotifiesOnlyOnChange)
{
    // Set before construction, because the manager reads the status when it is built.
    microphone.status = MicrophoneAuthorization::NotDetermined;
    const auto manager = makeManager();
    AudioDevicePermissions& permissions = manager->permissions();
    EXPECT_EQ(permissions.status(), AudioDevicePermissions::PermissionStatus::NotDetermined);
    EXPECT_EQ(microphone.statusReads, 1);
    EXPECT_EQ(microphone.requests, 0);  // never prompts

    QSignalSpy changed(&permissions, &AudioDevicePermissions::statusChanged);
    microphone.status = MicrophoneAuthorization::Authorized;
    // status() returns the cached value until updateStatus re-reads it.
    EXPECT_EQ(permissions.status(), AudioDevicePermissions::PermissionStatus::NotDetermined);
    permissions.updateStatus();
    // The second update reads the same value and emits nothing, so the count stays at 1.
    permissions.updateStatus();
    EXPECT_EQ(permissions.status(), AudioDevicePermissions::PermissionStatus::Authorized);
    EXPECT_EQ(changed.count(), 1);

    // Checks that each remaining platform status maps to the manager's own enum value of the same
    // name.
    for (auto [platformStatus, status] :
         {std::pair{MicrophoneAuthorization::Denied, AudioDevicePermissions::PermissionStatus::Denied},
          std::pair{MicrophoneAuthorization::Restricted, AudioDevicePermissions::PermissionStatus::Restricted}}) {
        microphone.status = platformStatus;
        permissions.updateStatus();
        EXPECT_EQ(permissions.status(), status);
    }
}

}  // namespace
