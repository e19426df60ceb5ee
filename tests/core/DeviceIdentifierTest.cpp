/*
 * Checks how DeviceIdentifier picks an identifier from an in-memory defaults store and a fake
 * hardware identity. With a machine id, the identifier is expected to be derived from it, stay
 * fixed, and never be stored. Without one, a random UUID is made once under the "deviceUUID" key
 * and read back on later calls. A stored value is returned as it is unless it is empty.
 */
#include "core/DeviceIdentifier.h"
#include "core/Uuid.h"
#include "platform/InMemoryUserDefaults.h"
#include "platform/fake/FakeHardwareIdentity.h"

#include <gtest/gtest.h>

using namespace ondral;
using platform::fake::FakeHardwareIdentity;

namespace {

const QString kMachineId = QStringLiteral("4c2ea1d3b8f14f3c9b0e5a6d7c8e9f01");

// Builds a fresh store and identifier for one machine id, so two ids can be compared without
// sharing state. The fake's first value is left empty.
std::optional<QString> serialNumberFor(const QString& machineId)
{
    platform::InMemoryUserDefaults defaults;
    const FakeHardwareIdentity hardware(std::nullopt, machineId);
    return DeviceIdentifier(defaults, hardware).hardwareSerialNumber();
}

TEST(DeviceIdentifierTest, TheMachineIdentityIsAnApplicationSpecificUuidAndNothingIsStored)
{
    platform::InMemoryUserDefaults defaults;
    const FakeHardwareIdentity hardware(std::nullopt, kMachineId);
    const DeviceIdentifier identifier(defaults, hardware);
    const QString id = identifier.current();

    ASSERT_TRUE(uuidFromString(id));
    EXPECT_EQ(id, id.toUpper());
    // Index 14 is the version digit in the 8-4-4-4-12 UUID layout, so the derived value must read
    // as a version 4 UUID.
    EXPECT_EQ(id.at(14), u'4');
    // With the hyphens removed, the id must not contain the machine id in either case: the raw
    // hardware value must not show through.
    EXPECT_FALSE(QString(id).remove(u'-').contains(kMachineId, Qt::CaseInsensitive));
    EXPECT_EQ(identifier.current(), identifier.current());
    // Deriving the identity must leave the defaults store untouched.
    EXPECT_TRUE(defaults.storedKeys().isEmpty());
    // The backend knows machines by this value: it must never change.
    EXPECT_EQ(id, "6FC4F514-FABB-48AE-BE0B-211D6149209B");

    // Upper-case digits name the same machine; another machine gets another identity.
    EXPECT_EQ(serialNumberFor(kMachineId.toUpper()), identifier.hardwareSerialNumber());
    // Changing only the last digit of the machine id must give a different identity.
    EXPECT_NE(serialNumberFor("4c2ea1d3b8f14f3c9b0e5a6d7c8e9f02"), identifier.hardwareSerialNumber());
}

TEST(DeviceIdentifierTest, WithoutAMachineIdAStoredUuidIsMadeOnceAndKept)
{
    platform::InMemoryUserDefaults defaults;
    const FakeHardwareIdentity hardware;
    const DeviceIdentifier identifier(defaults, hardware);
    EXPECT_EQ(identifier.hardwareSerialNumber(), std::nullopt);
    const QString first = identifier.current();
    ASSERT_TRUE(uuidFromString(first));
    EXPECT_EQ(first, first.toUpper());
    // The fallback is written under "deviceUUID" on the first call, so the next call reads it back
    // instead of making another.
    EXPECT_EQ(defaults.stringValue("deviceUUID"), first);
    EXPECT_EQ(identifier.current(), first);
}

TEST(DeviceIdentifierTest, AStoredFallbackIsReturnedUnchangedUnlessEmpty)
{
    platform::InMemoryUserDefaults defaults;
    const FakeHardwareIdentity hardware;
    const DeviceIdentifier identifier(defaults, hardware);
    // A stored value need not be a UUID: it is returned exactly as it stands.
    defaults.setObject("deviceUUID", "legacy-id");
    EXPECT_EQ(identifier.current(), "legacy-id");

    // An empty stored value counts as missing, so a new UUID is made and written over it.
    defaults.setObject("deviceUUID", "");
    const QString fresh = identifier.current();
    EXPECT_TRUE(uuidFromString(fresh));
    EXPECT_EQ(defaults.stringValue("deviceUUID"), fresh);
}

}  // namespace
