/*
 * Tests how LinuxHardwareIdentity picks a hardware address and reads a machine id.
 * firstHardwareAddress is a pure choice over (name, loopback, address bytes) entries, fixed here
 * with hand-built lists. A second test reads /sys/class/net independently and expects the default
 * instance to agree; it is skipped where no interface qualifies. platformUUID is fed machine-id
 * files written into a temporary folder, one per case.
 */
#include "platform/linux/LinuxHardwareIdentity.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using ondral::platform::LinuxHardwareIdentity;

namespace {

TEST(LinuxHardwareIdentityTest, TheFirstNonLoopbackSixByteAddressInNameOrderIsTaken)
{
    const QByteArray loopback(6, '\0');
    const QByteArray wlan = QByteArray::fromHex("a0b1c2d3e4f5");
    const QByteArray eth = QByteArray::fromHex("0002030405ff");
    // enp0s3 is listed last but sorts first by name, so its address wins. The address is printed
    // as lowercase hex pairs joined by colons.
    EXPECT_EQ(LinuxHardwareIdentity::firstHardwareAddress(
                  {{"wlp2s0", false, wlan}, {"lo", true, loopback}, {"enp0s3", false, eth}}),
              "00:02:03:04:05:ff");
    // Tunnels (no address) and longer link addresses (InfiniBand) are passed over.
    EXPECT_EQ(LinuxHardwareIdentity::firstHardwareAddress(
                  {{"a-tun0", false, {}}, {"b-ib0", false, QByteArray(20, '\x01')}, {"wlp2s0", false, wlan}}),
              "a0:b1:c2:d3:e4:f5");
    // A list holding only loopback, or nothing at all, yields no address.
    EXPECT_EQ(LinuxHardwareIdentity::firstHardwareAddress({{"lo", true, loopback}}), std::nullopt);
    EXPECT_EQ(LinuxHardwareIdentity::firstHardwareAddress({}), std::nullopt);
}

TEST(LinuxHardwareIdentityTest, TheSystemsAddressIsTheFirstInterfaceInSysfs)
{
    // /sys/class/net lists the same interfaces; its "type" 1 is Ethernet-like with a 6-byte address.
    std::optional<QString> expected;
    QDir net("/sys/class/net");
    // Sorted by name, matching the order firstHardwareAddress is expected to use.
    for (const QString& name : net.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        QFile flags(net.filePath(name + "/flags"));
        QFile address(net.filePath(name + "/address"));
        if (!flags.open(QIODevice::ReadOnly) || !address.open(QIODevice::ReadOnly))
            continue;
        // The flags file holds hexadecimal text; 0x8 is the loopback bit of the Linux interface
        // flags.
        const bool loopback = flags.readAll().trimmed().toUInt(nullptr, 16) & 0x8;
        const QString text = QString::fromLatin1(address.readAll().trimmed());
        // Six bytes print as 6×2 hex digits plus 5 colons, which is 17 characters. Longer link
        // addresses give longer text and are passed over.
        if (!loopback && text.size() == 17) {
            expected = text;
            break;
        }
    }
    if (!expected)
        GTEST_SKIP() << "this machine has no network interface with a hardware address";
    // A default-constructed identity reads the real system.
    EXPECT_EQ(LinuxHardwareIdentity().hardwareAddress(), expected);
}

TEST(LinuxHardwareIdentityTest, TheMachineIdIsReadWhenWellFormed)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("machine-id");
    // Rewrites the same file for each case, truncating the previous contents, then reads it
    // through a fresh identity.
    const auto machineIdFrom = [&](const QByteArray& contents) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
        file.close();
        return LinuxHardwareIdentity(path).platformUUID();
    };
    // The trailing newline is dropped, and the case of the digits is kept as written.
    EXPECT_EQ(machineIdFrom("3d1219c7c4c5404aaa1f6d2a48adfda4\n"), "3d1219c7c4c5404aaa1f6d2a48adfda4");
    EXPECT_EQ(machineIdFrom("3D1219C7C4C5404AAA1F6D2A48ADFDA4"), "3D1219C7C4C5404AAA1F6D2A48ADFDA4");
    // Rejected inputs: a word, empty text, thirty-two zeros, non-hex characters, and 31 hex digits
    // (one short).
    const std::vector<QByteArray> unusable{
        "uninitialized\n", "", QByteArray(32, '0'), "3d1219c7c4c5404aaa1f6d2a48adfdzz", "4c2ea1d3b8f14f3c9b0e5a6d7c8e9f0",
    };
    for (const QByteArray& contents : unusable) {
        SCOPED_TRACE(contents.toStdString());
        EXPECT_EQ(machineIdFrom(contents), std::nullopt);
    }
    // A file that does not exist gives no id rather than an error.
    EXPECT_EQ(LinuxHardwareIdentity(dir.filePath("missing")).platformUUID(), std::nullopt);
}

}  // namespace
