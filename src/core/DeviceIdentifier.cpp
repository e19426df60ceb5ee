#include "core/DeviceIdentifier.h"

#include "core/Uuid.h"
#include "platform/HardwareIdentity.h"
#include "platform/UserDefaults.h"
#include "platform/linux/JsonFileUserDefaults.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QUuid>

namespace ondral {

namespace {

// The application's own key for deriving its machine identity. It is no
// secret: it only makes this identity differ from every other program's.
const QByteArray kApplicationKey = QByteArray::fromHex("6cfe0a738ed240d5bab2141ab77915f7");

}  // namespace

DeviceIdentifier::DeviceIdentifier(platform::UserDefaults& defaults, const platform::HardwareIdentity& hardware)
    : defaults_(defaults), hardware_(hardware)
{
}

const DeviceIdentifier& DeviceIdentifier::standard()
{
    static const DeviceIdentifier identifier(platform::JsonFileUserDefaults::standard(),
                                             platform::HardwareIdentity::system());
    return identifier;
}

std::optional<QString> DeviceIdentifier::hardwareSerialNumber() const
{
    const std::optional<QString> machineIdText = hardware_.platformUUID();
    if (!machineIdText)
        return std::nullopt;
    // HMAC-SHA256 keyed by the machine id over the application's key, its
    // first 16 bytes made a version-4 UUID.
    const QByteArray machineId = QByteArray::fromHex(machineIdText->toLatin1());
    QByteArray digest =
        QMessageAuthenticationCode::hash(kApplicationKey, machineId, QCryptographicHash::Sha256).left(16);
    digest[6] = static_cast<char>((digest[6] & 0x0F) | 0x40);
    digest[8] = static_cast<char>((digest[8] & 0x3F) | 0x80);
    return uuidString(QUuid::fromRfc4122(digest));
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

}  // namespace ondral
