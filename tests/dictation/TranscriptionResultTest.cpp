/*
 * Checks how a TranscriptionResult derives its metadata, compares and hashes, writes JSON with a
 * fixed member order and reads it back. The helpers build one reference result from fixed ids and
 * times, and tests vary it one field at a time. Decoding is expected to reject missing or mistyped
 * members with DecodingError, but to accept values such as an empty text or a negative duration as
 * they are.
 */
#include "core/DecodingError.h"
#include "core/ReferenceDate.h"
#include "dictation/TranscriptionResult.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <gtest/gtest.h>

using namespace ondral;

namespace {

const QUuid kResultId("{11111111-2222-4333-8444-555555555555}");
const QUuid kSegmentId("{aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee}");
const QUuid kRecordingId("{01234567-89ab-4cde-8f01-23456789abcd}");
const QDateTime kCreated(QDate(2026, 1, 1), QTime(12, 0, 10), Qt::UTC);

// One segment with the shared segment id unless another is given; start and end are passed through
// unchecked.
TranscriptionSegment segment(double start, double end, const QString& text = " hello", QUuid id = kSegmentId)
{
    return {id, text, Duration(start), Duration(end)};
}

// The reference result: an English language, one segment, a 2.5 s processing duration and kCreated
// as its creation time.
TranscriptionResult result(std::optional<QString> language = QString("en"),
                           QList<TranscriptionSegment> segments = {segment(0.0, 1.5)}, QUuid id = kResultId)
{
    return TranscriptionResult(id, TranscriptionText("Hello world"), std::move(language), "supabase:openai:whisper-1",
                               Duration(2.5), std::move(segments), kRecordingId, kCreated);
}

QJsonObject object(const QByteArray& json)
{
    // Input that does not parse yields an empty object, so a broken encoding shows up as a failed
    // comparison rather than a crash.
    return QJsonDocument::fromJson(json).object();
}

TEST(TranscriptionResultTest, TheMetadataFollowsFromTheConstruction)
{
    const TranscriptionResult r = result();
    EXPECT_EQ(r.metadata().languageDetected, "en");
    EXPECT_EQ(r.metadata().processingCompletedAt, kCreated);
    // The start time is the completion time less the 2.5 s processing duration: 12:00:10 less 2.5
    // s gives 12:00:07.500.
    EXPECT_EQ(r.metadata().processingStartedAt, QDateTime(QDate(2026, 1, 1), QTime(12, 0, 7, 500), Qt::UTC));
    EXPECT_EQ(r.metadata().audioRecordingId, kRecordingId);
    EXPECT_EQ(r.metadata().segments, (QList<TranscriptionSegment>{segment(0.0, 1.5)}));

    const TranscriptionResult noLanguage = result(std::nullopt, {});
    EXPECT_EQ(noLanguage.language(), std::nullopt);
    EXPECT_EQ(noLanguage.metadata().languageDetected, std::nullopt);
    const QJsonObject json = object(noLanguage.toJson());
    EXPECT_FALSE(json.contains("language"));
    EXPECT_FALSE(json.value("metadata").toObject().contains("languageDetected"));
    EXPECT_EQ(json.value("metadata").toObject().value("segments"), QJsonArray());
}

TEST(TranscriptionResultTest, EqualityAndHashingCoverEveryField)
{
    EXPECT_EQ(result(), result());
    EXPECT_EQ(qHash(result()), qHash(result()));
    // A fresh random id alone is enough to make the results unequal.
    EXPECT_NE(result(), result("en", {segment(0.0, 1.5)}, QUuid::createUuid()));  // the id is a field
    const QList<TranscriptionSegment> ab{segment(0, 1, "a"), segment(1, 2, "b")};
    const QList<TranscriptionSegment> ba{segment(1, 2, "b"), segment(0, 1, "a")};
    // The segment order counts, so two lists with the same segments in another order are unequal.
    EXPECT_NE(result("en", ab), result("en", ba));
    EXPECT_NE(result("en"), result(std::nullopt));
    // A segment may end before it starts, or be empty in time.
    EXPECT_EQ(segment(0, 0), segment(0, 0));
    // Start and end are not swapped or normalised, so (2, 1) and (1, 2) stay distinct.
    EXPECT_NE(segment(2, 1), segment(1, 2));
    // -0.0 and 0.0 are one time.
    EXPECT_EQ(qHash(segment(-0.0, 1)), qHash(segment(0.0, 1)));
    // QSet needs qHash to agree with ==, so two equal results collapse into one entry.
    EXPECT_EQ(QSet<TranscriptionResult>({result(), result()}).size(), 1);
}

TEST(TranscriptionResultTest, TheJsonFormKeepsTheFieldOrderAndRoundTrips)
{
    const TranscriptionResult r = result();
    // Times are written as seconds since the reference date. createdAt is a whole second, so it is
    // formatted with no decimals, and the start time, 2.5 s earlier, ends in .5 and gets one.
    const double created = secondsSinceReferenceDate(kCreated);
    const QByteArray expected =
        R"({"id":"11111111-2222-4333-8444-555555555555","text":{"content":"Hello world"},"language":"en",)"
        R"("modelUsed":"supabase:openai:whisper-1","processingDuration":{"seconds":2.5},"metadata":{"segments":[)"
        R"({"id":"AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE","text":" hello","startTime":{"seconds":0},"endTime":{"seconds":1.5}}],)"
        R"("audioRecordingId":"01234567-89AB-4CDE-8F01-23456789ABCD","languageDetected":"en",)"
        R"("processingStartedAt":)" + QByteArray::number(created - 2.5, 'f', 1) +
        R"(,"processingCompletedAt":)" + QByteArray::number(created, 'f', 0) +
        R"(},"createdAt":)" + QByteArray::number(created, 'f', 0) + "}";
    // UUIDs are written without braces and in upper case, as the segment and recording ids show.
    EXPECT_EQ(r.toJson(), expected);
    EXPECT_EQ(TranscriptionResult::fromJson(object(r.toJson())), r);
    const TranscriptionResult bare = result(std::nullopt, {});
    // Without a language and with no segments, the result still round-trips, with neither language
    // member present.
    EXPECT_EQ(TranscriptionResult::fromJson(object(bare.toJson())), bare);
}

TEST(TranscriptionResultTest, DecodingRequiresItsMembersAndValidatesNothingElse)
{
    QJsonObject json = object(result().toJson());
    // An absent language and a JSON null both decode to nullopt.
    json.remove("language");
    EXPECT_EQ(TranscriptionResult::fromJson(json).language(), std::nullopt);
    json.insert("language", QJsonValue::Null);
    EXPECT_EQ(TranscriptionResult::fromJson(json).language(), std::nullopt);

    // Decoded as it is: an empty text, a negative duration.
    json.insert("text", QJsonObject{{"content", ""}});
    json.insert("processingDuration", QJsonObject{{"seconds", -4}});
    const TranscriptionResult loose = TranscriptionResult::fromJson(json);
    EXPECT_EQ(loose.text().content(), "");
    EXPECT_EQ(loose.processingDuration().seconds(), -4.0);

    const QJsonObject valid = object(result().toJson());
    // Each breaker spoils a single member of an otherwise valid object: it drops a required
    // member, gives one the wrong type, writes an unparsable UUID, puts a date string where a
    // number belongs, writes the text as a bare string, or leaves a segment without its id and
    // times.
    const std::vector<std::function<void(QJsonObject&)>> breakers{
        [](QJsonObject& o) { o.remove("modelUsed"); },
        [](QJsonObject& o) { o.insert("modelUsed", 3); },
        [](QJsonObject& o) { o.insert("id", "not-a-uuid"); },
        [](QJsonObject& o) { o.insert("createdAt", "2026-01-01"); },
        [](QJsonObject& o) { o.insert("text", "Hello world"); },
        [](QJsonObject& o) {
            QJsonObject metadata = o.value("metadata").toObject();
            metadata.insert("segments", QJsonArray{QJsonObject{{"text", "a"}}});
            o.insert("metadata", metadata);
        },
        [](QJsonObject& o) {
            QJsonObject metadata = o.value("metadata").toObject();
            metadata.insert("audioRecordingId", "nope");
            o.insert("metadata", metadata);
        },
    };
    for (std::size_t i = 0; i < breakers.size(); ++i) {
        SCOPED_TRACE(i);
        // Every breaker works on its own copy, so one breaker's change cannot hide another's.
        QJsonObject broken = valid;
        breakers[i](broken);
        EXPECT_THROW(TranscriptionResult::fromJson(broken), DecodingError);
    }
}

}  // namespace
