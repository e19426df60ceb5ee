#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace ondral {

// One audio input, or the pseudo-input "System Default" that stands for
// whatever input the system currently records from.
struct AudioDevice {
    QString id;    // the input's unique identifier; "default" for the pseudo-input
    QString name;  // localised name
    QString uid;   // the unique identifier again; empty for the pseudo-input
    bool isDefault = false;

    static const AudioDevice& systemDefault();

    // The raw value is the identifier; only "default" builds a device from it.
    QString rawValue() const { return id; }
    static std::optional<AudioDevice> fromRawValue(const QString& raw);

    // The name, followed by " (Default)" for a default device other than
    // "System Default".
    QString description() const;

    // Devices are the same device when their identifiers are equal.
    friend bool operator==(const AudioDevice& a, const AudioDevice& b) { return a.id == b.id; }

    // Coded as the raw value; decoding accepts "default" only (DecodingError otherwise).
    QJsonValue toJson() const { return id; }
    static AudioDevice fromJson(const QJsonValue& value);

    // The inputs of the shared device manager, or "System Default" alone when it lists none.
    static QList<AudioDevice> allDevices();
};

size_t qHash(const AudioDevice& device, size_t seed = 0);

}  // namespace ondral
