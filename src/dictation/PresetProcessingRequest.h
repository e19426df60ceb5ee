#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace ondral {

// The JSON forms of the "process-preset" function. Members are written in
// declaration order; absent optional members are left out, and read as absent
// when missing or null. Reading throws DecodingError.

struct PresetProcessingOptions {
    std::optional<qint64> maxLength;     // "maxLength"
    std::optional<double> temperature;  // "temperature"

    friend bool operator==(const PresetProcessingOptions&, const PresetProcessingOptions&) = default;
    QByteArray toJson() const;
    static PresetProcessingOptions fromJson(const QJsonObject& object);
};

struct PresetProcessingRequest {
    QString text;
    QString preset;  // a built-in preset's raw value
    std::optional<QString> customInstructions;
    bool grammarCorrection = false;
    std::optional<PresetProcessingOptions> options;

    friend bool operator==(const PresetProcessingRequest&, const PresetProcessingRequest&) = default;
    QByteArray toJson() const;
    static PresetProcessingRequest fromJson(const QJsonObject& object);
};

struct PresetProcessingResponse {
    QString processedText;
    QString preset;
    std::optional<double> processingTime;

    friend bool operator==(const PresetProcessingResponse&, const PresetProcessingResponse&) = default;
    QByteArray toJson() const;
    static PresetProcessingResponse fromJson(const QJsonObject& object);
};

}  // namespace ondral
