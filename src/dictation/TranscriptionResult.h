#pragma once

#include "audio/Duration.h"
#include "audio/TranscriptionText.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace ondral {

// One timed stretch of a transcript, as the backend gave it. Nothing orders
// the two times: a segment may end before it starts.
struct TranscriptionSegment {
    QUuid id;
    QString text;  // neither trimmed nor validated
    Duration startTime;
    Duration endTime;

    friend bool operator==(const TranscriptionSegment&, const TranscriptionSegment&) = default;

    // {"id", "text", "startTime", "endTime"}, durations as {"seconds": n}.
    QByteArray toJson() const;
    // Throws DecodingError; validates nothing.
    static TranscriptionSegment fromJson(const QJsonObject& object);
};

// How a transcript was made: its segments, source recording, language and timing.
struct TranscriptionMetadata {
    QList<TranscriptionSegment> segments;
    std::optional<QUuid> audioRecordingId;
    std::optional<QString> languageDetected;
    QDateTime processingStartedAt;
    QDateTime processingCompletedAt;

    // Dates compare by instant.
    friend bool operator==(const TranscriptionMetadata&, const TranscriptionMetadata&) = default;

    // {"segments", "audioRecordingId"?, "languageDetected"?, "processingStartedAt",
    // "processingCompletedAt"}, dates as seconds since 2001-01-01.
    QByteArray toJson() const;
    static TranscriptionMetadata fromJson(const QJsonObject& object);
};

// One finished transcription. Immutable: a step that changes the text builds
// a new result.
class TranscriptionResult {
public:
    // Derives the metadata: the language is also the detected language, the
    // creation date is when processing completed, and processing started the
    // processing duration before it.
    TranscriptionResult(QUuid id, TranscriptionText text, std::optional<QString> language, QString modelUsed,
                        Duration processingDuration, QList<TranscriptionSegment> segments,
                        std::optional<QUuid> audioRecordingId, QDateTime createdAt);

    const QUuid& id() const { return id_; }
    const TranscriptionText& text() const { return text_; }
    const std::optional<QString>& language() const { return language_; }
    const QString& modelUsed() const { return modelUsed_; }
    const Duration& processingDuration() const { return processingDuration_; }
    const TranscriptionMetadata& metadata() const { return metadata_; }
    const QDateTime& createdAt() const { return createdAt_; }

    friend bool operator==(const TranscriptionResult&, const TranscriptionResult&) = default;

    // {"id", "text", "language"?, "modelUsed", "processingDuration", "metadata", "createdAt"}.
    QByteArray toJson() const;
    // Throws DecodingError for a missing or mistyped member; validates
    // nothing, so a decoded result need not keep the invariants above.
    static TranscriptionResult fromJson(const QJsonObject& object);

private:
    TranscriptionResult(QUuid id, TranscriptionText text, std::optional<QString> language, QString modelUsed,
                        Duration processingDuration, TranscriptionMetadata metadata, QDateTime createdAt);

    QUuid id_;
    TranscriptionText text_;
    std::optional<QString> language_;
    QString modelUsed_;
    Duration processingDuration_;
    TranscriptionMetadata metadata_;
    QDateTime createdAt_;
};

size_t qHash(const TranscriptionSegment& segment, size_t seed = 0);
size_t qHash(const TranscriptionMetadata& metadata, size_t seed = 0);
size_t qHash(const TranscriptionResult& result, size_t seed = 0);

}  // namespace ondral
