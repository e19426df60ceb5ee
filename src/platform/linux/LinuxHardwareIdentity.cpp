/*
 * Reads the machine's identity from two Linux sources, afresh on each call, and yields nothing
 * rather than failing. The link-layer entries of getifaddrs give the hardware address: the first
 * non-loopback interface, by name, with a six-byte address. The machine-id file gives the platform
 * UUID when it holds 32 hexadecimal digits that are not all zero.
 */
#include "platform/linux/LinuxHardwareIdentity.h"

#include <QFile>

#include <algorithm>

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sys/socket.h>

namespace ondral::platform {

namespace {

constexpr int kHardwareAddressLength = 6;

// Collects one entry per AF_PACKET address, or an empty list when getifaddrs fails. The length is
// capped at the size of the sockaddr_ll address buffer, so an overlong sll_halen cannot read past
// it.
QList<LinuxHardwareIdentity::LinkAddress> linkAddresses()
{
    QList<LinuxHardwareIdentity::LinkAddress> entries;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return entries;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_PACKET || !entry->ifa_name)
            continue;
        const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
        const int length = std::min<int>(link->sll_halen, sizeof link->sll_addr);
        entries.append({QByteArray(entry->ifa_name), (entry->ifa_flags & IFF_LOOPBACK) != 0,
                        QByteArray(reinterpret_cast<const char*>(link->sll_addr), length)});
    }
    freeifaddrs(list);
    return entries;
}

}  // namespace

// A function-local static: built once, on first use, with the default machine-id path.
const HardwareIdentity& HardwareIdentity::system()
{
    static const LinuxHardwareIdentity identity;
    return identity;
}

LinuxHardwareIdentity::LinuxHardwareIdentity(QString machineIdPath) : machineIdPath_(std::move(machineIdPath)) {}

std::optional<QString> LinuxHardwareIdentity::hardwareAddress() const
{
    return firstHardwareAddress(linkAddresses());
}

std::optional<QString> LinuxHardwareIdentity::firstHardwareAddress(QList<LinkAddress> entries)
{
    // Sorting by name makes the pick independent of the order the kernel lists interfaces in, so
    // eth0 comes before wlan0 however they arrive. The sort is stable, so entries with the same
    // name keep their listed order and the first of them wins.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const LinkAddress& a, const LinkAddress& b) { return a.name < b.name; });
    for (const LinkAddress& entry : entries) {
        if (entry.isLoopback || entry.address.size() != kHardwareAddressLength)
            continue;
        // Lowercase hexadecimal pairs joined by colons, for example "00:1a:2b:3c:4d:5e".
        return QString::fromLatin1(entry.address.toHex(':'));
    }
    return std::nullopt;
}

std::optional<QString> LinuxHardwareIdentity::platformUUID() const
{
    QFile file(machineIdPath_);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // At most 256 bytes are read, and surrounding whitespace such as the trailing newline is
    // trimmed before the length check.
    const QByteArray text = file.read(256).trimmed();
    const bool wellFormed = text.size() == 32 && std::all_of(text.begin(), text.end(), [](char c) {
                                return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
                            });
    // An id made only of '0' digits is the null id and counts as no id.
    if (!wellFormed || text.count('0') == text.size())
        return std::nullopt;
    return QString::fromLatin1(text);
}

}  // namespace ondral::platform
