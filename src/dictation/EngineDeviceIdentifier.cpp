/*
 * Gives the engine a device identity that stays the same across runs. The first call hashes
 * hardware identifiers into a value and stores it in user defaults; later calls return the stored
 * value.
 */
#include "dictation/EngineDeviceIdentifier.h"

#include "core/Uuid.h"
#include "platform/HardwareIdentity.h"
#include "platform/linux/JsonFileUserDefaults.h"

#include <QCryptographicHash>

namespace ondral {

EngineDeviceIdentifier::EngineDeviceIdentifier(platform::UserDefaults& defaults,
                                               const platform::HardwareIdentity& hardware)
    : defaults_(defaults), hardware_(hardware)
{
}

const EngineDeviceIdentifier& EngineDeviceIdentifier::standard()
{
    static const EngineDeviceIdentifier identifier(platform::JsonFileUserDefaults::standard(),
                                             platform::HardwareIdentity::system());
    return identifier;
}

QString EngineDeviceIdentifier::current() const
{
    // An empty stored value would give every such machine the same identity.
    if (const auto stored = defaults_.stringValue(kStorageKey); stored && !stored->isEmpty())
        return *stored;
    const QString computed = compute();
    // Stored so the value is not computed again; when it came from a random source, it thus stays
    // fixed after first use.
    defaults_.setObject(kStorageKey, computed);
    return computed;
}

QString EngineDeviceIdentifier::compute() const
{
    QString source = hardware_.hardwareAddress().value_or(QString());
    source += hardware_.platformUUID().value_or(QString());
    // When neither hardware identifier is available, a random UUID is hashed instead, so the hash
    // is never of empty text.
    if (source.isEmpty())
        source = newUuidString();
    // SHA-256 of the UTF-8 source, written as 64 lower-case hex characters, so only the hash, not
    // the hardware values themselves, is stored.
    return QString::fromLatin1(QCryptographicHash::hash(source.toUtf8(), QCryptographicHash::Sha256).toHex());
}

}  // namespace ondral
