/*
 * Defines the audio input value type: a single shared "System Default" pseudo-input, JSON decoding
 * that accepts only its identifier, a display description, and hashing by identifier to match
 * equality. The full list of devices comes from the shared device manager.
 */
#include "audio/AudioDevice.h"

#include "audio/AudioDeviceManager.h"
#include "core/DecodingError.h"

#include <QHashFunctions>

namespace ondral {

const AudioDevice& AudioDevice::systemDefault()
{
    static const AudioDevice device{QStringLiteral("default"), QStringLiteral("System Default"), QString(), true};
    return device;
}

std::optional<AudioDevice> AudioDevice::fromRawValue(const QString& raw)
{
    // Only the pseudo-input can be rebuilt from a raw value; any other identifier, even that of a
    // listed input, gives nullopt.
    if (raw == systemDefault().id)
        return systemDefault();
    return std::nullopt;
}

QString AudioDevice::description() const
{
    // The pseudo-input's name says it already.
    return isDefault && id != systemDefault().id ? name + QStringLiteral(" (Default)") : name;
}

AudioDevice AudioDevice::fromJson(const QJsonValue& value)
{
    if (!value.isString())
        throw DecodingError::typeMismatch(QString(), QStringLiteral("a string"));
    const auto device = fromRawValue(value.toString());
    if (!device)
        throw DecodingError::dataCorrupted(
            QString(), QStringLiteral("Cannot initialize AudioDevice from invalid String value %1").arg(value.toString()));
    return *device;
}

QList<AudioDevice> AudioDevice::allDevices()
{
    return AudioDeviceManager::shared().allDevices();
}

size_t qHash(const AudioDevice& device, size_t seed)
{
    return ::qHash(device.id, seed);
}

}  // namespace ondral
