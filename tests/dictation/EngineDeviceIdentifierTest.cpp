/*
 * Tests how EngineDeviceIdentifier builds a device identifier. It joins the hardware address and
 * the machine id with no separator and hashes them with SHA-256 into lower-case hex. If only one
 * fact exists it hashes that one, and if neither exists it returns a random digest.
 * FakeHardwareIdentity supplies the facts and counts how often it is queried. InMemoryUserDefaults
 * stands in for the store that current() writes to and reads back from.
 */
#include "dictation/EngineDeviceIdentifier.h"
#include "platform/InMemoryUserDefaults.h"
#include "platform/fake/FakeHardwareIdentity.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace ondral;
using platform::fake::FakeHardwareIdentity;

namespace {

// Lower-case hex, because QByteArray::toHex emits lower case, which is the same form that
// isHexDigest accepts.
QString sha256Hex(const QByteArray& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex());
}

bool isHexDigest(const QString& text)
{
    // Exactly 64 lower-case hex characters, the length of a SHA-256 digest in hex; an upper-case
    // digest would fail.
    return QRegularExpression("^[0-9a-f]{64}$").match(text).hasMatch();
}

TEST(EngineDeviceIdentifierTest, TheIdentifierHashesTheHardwareAddressAndTheMachineId)
{
    const QString mac = "02:fc:00:00:00:01";
    const QString machine = "3d1219c7c4c5404aaa1f6d2a48adfda4";
    struct Case {
        std::optional<QString> address;
        std::optional<QString> uuid;
        QString expected;
    };
    // A missing fact is left out of the hashed text rather than replaced, so the address alone
    // hashes to the digest of the address text.
    const std::vector<Case> table{
        {mac, machine, sha256Hex((mac + machine).toUtf8())},
        {mac, std::nullopt, sha256Hex(mac.toUtf8())},
        {std::nullopt, machine, sha256Hex(machine.toUtf8())},
    };
    for (const Case& c : table) {
        const FakeHardwareIdentity hardware(c.address, c.uuid);
        platform::InMemoryUserDefaults defaults;
        const EngineDeviceIdentifier identifier(defaults, hardware);
        // Called twice so the test also shows that compute() gives the same result each time for
        // the same facts.
        EXPECT_EQ(identifier.compute(), c.expected);
        EXPECT_EQ(identifier.compute(), c.expected);
        // The raw machine id must never appear in the identifier, only its hash.
        EXPECT_FALSE(identifier.compute().contains(machine));
    }
    // Another machine, another identifier.
    const FakeHardwareIdentity other(mac, "3d1219c7c4c5404aaa1f6d2a48adfda5");
    platform::InMemoryUserDefaults defaults;
    // The machine id differs only in its last character, yet the digest must differ.
    EXPECT_NE(EngineDeviceIdentifier(defaults, other).compute(), table.front().expected);
}

TEST(EngineDeviceIdentifierTest, WithoutHardwareFactsEachComputationIsRandom)
{
    // A default-built fake has neither an address nor a machine id.
    const FakeHardwareIdentity hardware;
    platform::InMemoryUserDefaults defaults;
    const EngineDeviceIdentifier identifier(defaults, hardware);
    const QString first = identifier.compute();
    EXPECT_TRUE(isHexDigest(first));
    // Two results differ, so nothing fixed or stored stands in when facts are missing.
    EXPECT_NE(identifier.compute(), first);
}

TEST(EngineDeviceIdentifierTest, TheIdentifierIsComputedOnceAndReadBackAfterwards)
{
    const FakeHardwareIdentity hardware("02:fc:00:00:00:01", std::nullopt);
    platform::InMemoryUserDefaults defaults;
    const EngineDeviceIdentifier identifier(defaults, hardware);
    const QString id = identifier.current();
    EXPECT_TRUE(isHexDigest(id));
    EXPECT_EQ(defaults.stringValue("com.tessaro.Ondral.deviceId"), id);
    EXPECT_EQ(identifier.current(), id);
    // Two current() calls cost only one hardware query, so the second call read the stored value.
    EXPECT_EQ(hardware.queries, 1);

    defaults.setObject("com.tessaro.Ondral.deviceId", "kept-as-stored");
    // A stored value is returned unchecked, even if it is not a digest.
    EXPECT_EQ(identifier.current(), "kept-as-stored");

    // Removed or emptied: computed again, the same on the same machine.
    defaults.setObject("com.tessaro.Ondral.deviceId", "");
    // An empty stored string counts as absent; recomputing on the same hardware gives the first
    // identifier again.
    EXPECT_EQ(identifier.current(), id);
    defaults.removeObject("com.tessaro.Ondral.deviceId");
    EXPECT_EQ(identifier.current(), id);
}

}  // namespace
