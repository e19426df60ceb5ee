/*
 * Encodes transcription segments, metadata and results as ordered JSON bytes, decodes them from
 * parsed objects, and hashes them. Nested members go in through addRaw as already-encoded bytes,
 * so each part is serialised once into its parent. Dates are written and read as seconds since the
 * reference date through dateJson and requireDate. The public constructor derives the metadata and
 * delegates to the private one, which fromJson calls directly so that stored metadata is restored
 * as written.
 */
#include "dictation/TranscriptionResult.h"

#include "core/JsonArrays.h"
#include "core/JsonDecoding.h"
#include "core/OrderedJson.h"
#include "core/ReferenceDate.h"
#include "core/Uuid.h"

#include <QHashFunctions>
#include <QJsonArray>

#include <cmath>

namespace ondral {

namespace {

QDateTime requireDate(const QJsonObject& object, const QString& key)
{
    // The number may be fractional, and it is read as seconds since the reference date, the same
    // scale dateJson writes.
    return dateFromReferenceSeconds(json::requireNumber(object, key));
}

QJsonValue dateJson(const QDateTime& date)
{
    return secondsSinceReferenceDate(date);
}

size_t hashDate(const QDateTime& date, size_t seed)
{
    // Hashing the epoch milliseconds lets equal instants in different time zones hash alike, which
    // matches the dates' comparison by instant.
    return ::qHash(date.toMSecsSinceEpoch(), seed);
}

template <typename T>
size_t hashOptional(const std::optional<T>& value, size_t seed)
{
    // An absent value still mixes the constant -1 into the seed, so the hash changes whether or
    // not a value is present.
    return value ? qHash(*value, seed) : ::qHash(-1, seed);
}

}  // namespace

QByteArray TranscriptionSegment::toJson() const
{
    return json::OrderedObject()
        .add("id", uuidString(id))
        .add("text", text)
        .add("startTime", startTime.toJson())
        .add("endTime", endTime.toJson())
        .toJson();
}

TranscriptionSegment TranscriptionSegment::fromJson(const QJsonObject& object)
{
    // The braced initialiser fills the fields in declaration order: id, text, startTime, endTime.
    return {json::requireUuid(object, "id"), json::requireString(object, "text"),
            Duration::fromJson(json::requireObject(object, "startTime")),
            Duration::fromJson(json::requireObject(object, "endTime"))};
}

QByteArray TranscriptionMetadata::toJson() const
{
    json::OrderedObject object;
    // encodeElements returns an already-encoded JSON array, which is inserted verbatim.
    object.addRaw("segments", encodeElements(segments));
    if (audioRecordingId)
        object.add("audioRecordingId", uuidString(*audioRecordingId));
    if (languageDetected)
        object.add("languageDetected", *languageDetected);
    object.add("processingStartedAt", dateJson(processingStartedAt));
    object.add("processingCompletedAt", dateJson(processingCompletedAt));
    return object.toJson();
}

TranscriptionMetadata TranscriptionMetadata::fromJson(const QJsonObject& object)
{
    TranscriptionMetadata metadata;
    for (const QJsonValue& segment : json::requireArray(object, "segments"))
        metadata.segments << TranscriptionSegment::fromJson(json::asObject(segment, "segments"));
    metadata.audioRecordingId = json::optionalUuid(object, "audioRecordingId");
    metadata.languageDetected = json::optionalString(object, "languageDetected");
    metadata.processingStartedAt = requireDate(object, "processingStartedAt");
    metadata.processingCompletedAt = requireDate(object, "processingCompletedAt");
    return metadata;
}

// `language` is copied rather than moved because it fills both the result's language and the
// metadata's detected language. The start is the creation time minus the duration rounded to whole
// milliseconds: created 12:00:05.000 with 2.5 s gives 12:00:02.500, and 0.0004 s rounds to 0, so
// the start equals the creation time.
TranscriptionResult::TranscriptionResult(QUuid id, TranscriptionText text, std::optional<QString> language,
                                         QString modelUsed, Duration processingDuration,
                                         QList<TranscriptionSegment> segments, std::optional<QUuid> audioRecordingId,
                                         QDateTime createdAt)
    : TranscriptionResult(std::move(id), std::move(text), language, std::move(modelUsed), processingDuration,
                          TranscriptionMetadata{std::move(segments), std::move(audioRecordingId), language,
                                                createdAt.addMSecs(-std::llround(processingDuration.seconds() * 1000.0)),
                                                createdAt},
                          createdAt)
{
}

TranscriptionResult::TranscriptionResult(QUuid id, TranscriptionText text, std::optional<QString> language,
                                         QString modelUsed, Duration processingDuration,
                                         TranscriptionMetadata metadata, QDateTime createdAt)
    : id_(std::move(id)),
      text_(std::move(text)),
      language_(std::move(language)),
      modelUsed_(std::move(modelUsed)),
      processingDuration_(processingDuration),
      metadata_(std::move(metadata)),
      createdAt_(std::move(createdAt))
{
}

QByteArray TranscriptionResult::toJson() const
{
    json::OrderedObject object;
    object.add("id", uuidString(id_));
    object.add("text", text_.toJson());
    if (language_)
        object.add("language", *language_);
    object.add("modelUsed", modelUsed_);
    object.add("processingDuration", processingDuration_.toJson());
    // The metadata is already-encoded bytes, so it goes in through addRaw.
    object.addRaw("metadata", metadata_.toJson());
    object.add("createdAt", dateJson(createdAt_));
    return object.toJson();
}

TranscriptionResult TranscriptionResult::fromJson(const QJsonObject& object)
{
    // The private constructor keeps the stored metadata as it is, so the decoded language and the
    // detected language can differ.
    return {json::requireUuid(object, "id"),
            TranscriptionText::fromJson(json::requireObject(object, "text")),
            json::optionalString(object, "language"),
            json::requireString(object, "modelUsed"),
            Duration::fromJson(json::requireObject(object, "processingDuration")),
            TranscriptionMetadata::fromJson(json::requireObject(object, "metadata")),
            requireDate(object, "createdAt")};
}

size_t qHash(const TranscriptionSegment& segment, size_t seed)
{
    return qHashMulti(seed, segment.id, segment.text, segment.startTime, segment.endTime);
}

size_t qHash(const TranscriptionMetadata& metadata, size_t seed)
{
    // Segments are hashed in list order, so the same segments in another order give a different
    // hash.
    size_t hash = qHashRange(metadata.segments.begin(), metadata.segments.end(), seed);
    hash = hashOptional(metadata.audioRecordingId, hash);
    hash = hashOptional(metadata.languageDetected, hash);
    hash = hashDate(metadata.processingStartedAt, hash);
    return hashDate(metadata.processingCompletedAt, hash);
}

size_t qHash(const TranscriptionResult& result, size_t seed)
{
    // The optional language and the creation date go through the helpers above rather than
    // qHashMulti, so an absent language and instants in other time zones are hashed by the same
    // rules as in the metadata.
    size_t hash = qHashMulti(seed, result.id(), result.text(), result.modelUsed(), result.processingDuration(),
                             result.metadata());
    hash = hashOptional(result.language(), hash);
    return hashDate(result.createdAt(), hash);
}

}  // namespace ondral
