#include "core/DeviceIdentifier.h"

#include "core/Uuid.h"
#include "platform/UserDefaults.h"
#include "platform/linux/JsonFileUserDefaults.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <QUuid>

#include <cctype>

namespace ondral {

namespace {

// The application's own key for deriving its machine identity. It is no
// secret: it only makes this identity differ from every other program's.
const QByteArray kApplicationKey = QByteArray::fromHex("6cfe0a738ed240d5bab2141ab77915f7");

}  // namespace

DeviceIdentifier::DeviceIdentifier(platform::UserDefaults& defaults, MachineIdSource machineId)
    : defaults_(defaults), machineId_(std::move(machineId))
{
}

const DeviceIdentifier& DeviceIdentifier::standard()
{
    static const DeviceIdentifier identifier(platform::JsonFileUserDefaults::standard(),
                                             [] { return readMachineIdFile(kMachineIdPath); });
    return identifier;
}

std::optional<QString> DeviceIdentifier::hardwareSerialNumber() const
{
    const std::optional<QByteArray> text = machineId_ ? machineId_() : std::nullopt;
    return text ? applicationSpecificIdentifier(*text) : std::nullopt;
}

QString DeviceIdentifier::current() const
{
    if (const std::optional<QString> hardware = hardwareSerialNumber())
        return *hardware;
    // An empty stored value would give every such machine the same identity.
    if (const std::optional<QString> stored = defaults_.stringValue(kFallbackKey); stored && !stored->isEmpty())
        return *stored;
    const QString fresh = newUuidString();
    defaults_.setObject(kFallbackKey, fresh);
    return fresh;
}

std::optional<QByteArray> DeviceIdentifier::readMachineIdFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.read(256);
}

std::optional<QString> DeviceIdentifier::applicationSpecificIdentifier(const QByteArray& machineIdText)
{
    const QByteArray hex = machineIdText.trimmed();
    if (hex.size() != 32)
        return std::nullopt;
    for (char c : hex) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
    }
    const QByteArray machineId = QByteArray::fromHex(hex);
    if (machineId.count('\0') == machineId.size())
        return std::nullopt;  // the null id names no machine

    // HMAC-SHA256 keyed by the machine id over the application's key, its
    // first 16 bytes made a version-4 UUID.
    QByteArray digest =
        QMessageAuthenticationCode::hash(kApplicationKey, machineId, QCryptographicHash::Sha256).left(16);
    digest[6] = static_cast<char>((digest[6] & 0x0F) | 0x40);
    digest[8] = static_cast<char>((digest[8] & 0x3F) | 0x80);
    return uuidString(QUuid::fromRfc4122(digest));
}

}  // namespace ondral
