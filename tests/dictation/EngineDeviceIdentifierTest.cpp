#include "dictation/EngineDeviceIdentifier.h"
#include "platform/InMemoryUserDefaults.h"
#include "platform/fake/FakeHardwareIdentity.h"
#include "platform/linux/LinuxHardwareIdentity.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ondral;
using platform::LinuxHardwareIdentity;
using platform::fake::FakeHardwareIdentity;

namespace {

QString sha256Hex(const QByteArray& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex());
}

bool isHexDigest(const QString& text)
{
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
    const std::vector<Case> table{
        {mac, machine, sha256Hex((mac + machine).toUtf8())},
        {mac, std::nullopt, sha256Hex(mac.toUtf8())},
        {std::nullopt, machine, sha256Hex(machine.toUtf8())},
    };
    for (const Case& c : table) {
        const FakeHardwareIdentity hardware(c.address, c.uuid);
        platform::InMemoryUserDefaults defaults;
        const EngineDeviceIdentifier identifier(defaults, hardware);
        EXPECT_EQ(identifier.compute(), c.expected);
        EXPECT_EQ(identifier.compute(), c.expected);
        EXPECT_FALSE(identifier.compute().contains(machine));
    }
    // Another machine, another identifier.
    const FakeHardwareIdentity other(mac, "3d1219c7c4c5404aaa1f6d2a48adfda5");
    platform::InMemoryUserDefaults defaults;
    EXPECT_NE(EngineDeviceIdentifier(defaults, other).compute(), table.front().expected);
}

TEST(EngineDeviceIdentifierTest, WithoutHardwareFactsEachComputationIsRandom)
{
    const FakeHardwareIdentity hardware;
    platform::InMemoryUserDefaults defaults;
    const EngineDeviceIdentifier identifier(defaults, hardware);
    const QString first = identifier.compute();
    EXPECT_TRUE(isHexDigest(first));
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
    EXPECT_EQ(hardware.queries, 1);

    defaults.setObject("com.tessaro.Ondral.deviceId", "kept-as-stored");
    EXPECT_EQ(identifier.current(), "kept-as-stored");

    // Removed or emptied: computed again, the same on the same machine.
    defaults.setObject("com.tessaro.Ondral.deviceId", "");
    EXPECT_EQ(identifier.current(), id);
    defaults.removeObject("com.tessaro.Ondral.deviceId");
    EXPECT_EQ(identifier.current(), id);
}

TEST(LinuxHardwareIdentityTest, TheFirstNonLoopbackSixByteAddressInNameOrderIsTaken)
{
    const QByteArray loopback(6, '\0');
    const QByteArray wlan = QByteArray::fromHex("a0b1c2d3e4f5");
    const QByteArray eth = QByteArray::fromHex("0002030405ff");
    EXPECT_EQ(LinuxHardwareIdentity::firstHardwareAddress(
                  {{"wlp2s0", false, wlan}, {"lo", true, loopback}, {"enp0s3", false, eth}}),
              "00:02:03:04:05:ff");
    // Tunnels (no address) and longer link addresses (InfiniBand) are passed over.
    EXPECT_EQ(LinuxHardwareIdentity::firstHardwareAddress(
                  {{"a-tun0", false, {}}, {"b-ib0", false, QByteArray(20, '\x01')}, {"wlp2s0", false, wlan}}),
              "a0:b1:c2:d3:e4:f5");
    EXPECT_EQ(LinuxHardwareIdentity::firstHardwareAddress({{"lo", true, loopback}}), std::nullopt);
    EXPECT_EQ(LinuxHardwareIdentity::firstHardwareAddress({}), std::nullopt);
}

TEST(LinuxHardwareIdentityTest, TheSystemsAddressIsTheFirstInterfaceInSysfs)
{
    // /sys/class/net lists the same interfaces; its "type" 1 is Ethernet-like with a 6-byte address.
    std::optional<QString> expected;
    QDir net("/sys/class/net");
    for (const QString& name : net.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        QFile flags(net.filePath(name + "/flags"));
        QFile address(net.filePath(name + "/address"));
        if (!flags.open(QIODevice::ReadOnly) || !address.open(QIODevice::ReadOnly))
            continue;
        const bool loopback = flags.readAll().trimmed().toUInt(nullptr, 16) & 0x8;
        const QString text = QString::fromLatin1(address.readAll().trimmed());
        if (!loopback && text.size() == 17) {
            expected = text;
            break;
        }
    }
    if (!expected)
        GTEST_SKIP() << "this machine has no network interface with a hardware address";
    EXPECT_EQ(LinuxHardwareIdentity().hardwareAddress(), expected);
}

TEST(LinuxHardwareIdentityTest, TheMachineIdIsReadWhenWellFormed)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("machine-id");
    const auto machineIdFrom = [&](const QByteArray& contents) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
        file.close();
        return LinuxHardwareIdentity(path).platformUUID();
    };
    EXPECT_EQ(machineIdFrom("3d1219c7c4c5404aaa1f6d2a48adfda4\n"), "3d1219c7c4c5404aaa1f6d2a48adfda4");
    EXPECT_EQ(machineIdFrom("uninitialized\n"), std::nullopt);
    EXPECT_EQ(machineIdFrom(""), std::nullopt);
    EXPECT_EQ(machineIdFrom(QByteArray(32, '0')), std::nullopt);
    EXPECT_EQ(machineIdFrom("3d1219c7c4c5404aaa1f6d2a48adfdzz"), std::nullopt);
    EXPECT_EQ(LinuxHardwareIdentity(dir.filePath("missing")).platformUUID(), std::nullopt);
}

}  // namespace
