/*
 * Tests the decoder for the update feed's manifest. Each test starts from the valid fixture object
 * manifestJson() and changes it in place. It then serializes the object with text() and passes the
 * bytes to decodeUpdateManifest, expecting either an UpdateManifest or a thrown CodingError. A
 * table of cases records which keys are required, which value forms are refused and that unknown
 * keys are ignored. Further tests cover absent, null and empty optionals, equality, the
 * toJson/fromJson round trip, the member path a CodingError reports, and the raw strings of
 * UpdateChannel.
 */
#include "AutoUpdateKit/Json.h"
#include "AutoUpdateKit/UpdateManifest.h"

#include "Fixtures.h"
#include "support/QtPrinters.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace AutoUpdateKit;
using ondral::test::update::manifestJson;
using ondral::test::update::text;

namespace {

// Serializes to bytes first, so every object case goes through the same byte entry point that the
// raw-text tests below call directly.
UpdateManifest decode(const QJsonObject& object)
{
    return decodeUpdateManifest(text(object));
}

TEST(UpdateManifest, DecodesEveryMemberOfTheFeedFormat)
{
    // The expected values below are the contents of manifestJson(), so editing that fixture means
    // editing these lines too.
    const UpdateManifest m = decode(manifestJson());
    EXPECT_EQ(m.version, "2.1.0");
    EXPECT_EQ(m.buildNumber, 42);
    EXPECT_EQ(m.releaseDate, QDateTime(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC));
    EXPECT_EQ(m.downloadURL, QUrl("https://updates.example.invalid/Ondral-2.1.0.zip"));
    EXPECT_EQ(m.signature, "AAAA");
    EXPECT_EQ(m.fileSize, 123456);
    // ASSERT rather than EXPECT, because the next lines dereference deltaUpdates and must not run
    // on an empty optional.
    ASSERT_TRUE(m.deltaUpdates);
    ASSERT_EQ(m.deltaUpdates->size(), 1);
    EXPECT_EQ(m.deltaUpdates->front().fromVersion, "2.0.0");
    EXPECT_EQ(m.deltaUpdates->front().fileSize, 2048);
    // One of the three note forms is absent in the fixture and is given as nullopt; the other two
    // carry the same text in different markup.
    EXPECT_EQ(m.releaseNotes, (ReleaseNotes{std::nullopt, QStringLiteral("* Fixes"), QStringLiteral("Fixes")}));
    EXPECT_EQ(m.minimumSystemVersion, "12");
    EXPECT_FALSE(m.critical);
    EXPECT_EQ(m.channel, UpdateChannel::stable);
}

// Each case changes a valid document; `valid` says whether it still decodes.
struct DocumentCase {
    const char* name;
    // Receives a fresh copy of the fixture for each case, so changes never carry over from one
    // case to the next.
    std::function<void(QJsonObject&)> change;
    bool valid;
};

// QJsonObject hands out nested objects by value, so releaseNotes is copied out, edited and written
// back. An Undefined value means the key is removed. A missing releaseNotes starts as an empty
// object, which is then inserted.
void setNotes(QJsonObject& m, const QString& key, const QJsonValue& value)
{
    QJsonObject notes = m.value("releaseNotes").toObject();
    if (value.isUndefined())
        notes.remove(key);
    else
        notes.insert(key, value);
    m.insert("releaseNotes", notes);
}

void setDelta(QJsonObject& m, const QString& key, const QJsonValue& value)
{
    // Edits the first delta entry and writes back a one-element array holding only that entry.
    QJsonObject delta = m.value("deltaUpdates").toArray().at(0).toObject();
    if (value.isUndefined())
        delta.remove(key);
    else
        delta.insert(key, value);
    m.insert("deltaUpdates", QJsonArray{delta});
}

TEST(UpdateManifest, DecodingIsStrictAboutFormsAndIgnoresUnknownKeys)
{
    // Together these cases record the decoder's rules. Required keys may be neither absent nor
    // null. Numbers must be integers within 64 bits, although a negative fileSize passes. Dates
    // need a time and a zone, and an offset is accepted. URLs must be absolute, and http is
    // accepted. Channels must match their lower-case raw value exactly. Versions refuse a slash,
    // "..", the empty string, more than 64 characters and a line feed, while "-" and "+" parts
    // pass.
    const std::vector<DocumentCase> cases{
        {"extra top-level key", [](QJsonObject& m) { m.insert("extra", 1); }, true},
        {"extra key in notes", [](QJsonObject& m) { setNotes(m, "extra", true); }, true},
        {"extra key in a delta", [](QJsonObject& m) { setDelta(m, "extra", "x"); }, true},
        {"missing version", [](QJsonObject& m) { m.remove("version"); }, false},
        {"null critical", [](QJsonObject& m) { m.insert("critical", QJsonValue::Null); }, false},
        {"missing releaseNotes", [](QJsonObject& m) { m.remove("releaseNotes"); }, false},
        {"missing plainText", [](QJsonObject& m) { setNotes(m, "plainText", QJsonValue::Undefined); }, false},
        {"delta without sha256", [](QJsonObject& m) { setDelta(m, "sha256", QJsonValue::Undefined); }, false},
        {"buildNumber as a string", [](QJsonObject& m) { m.insert("buildNumber", "42"); }, false},
        {"fileSize beyond 64 bits", [](QJsonObject& m) { m.insert("fileSize", 9223372036854775808.0); }, false},
        {"negative fileSize", [](QJsonObject& m) { m.insert("fileSize", -1); }, true},
        {"fractional buildNumber", [](QJsonObject& m) { m.insert("buildNumber", 4.5); }, false},
        {"critical as a number", [](QJsonObject& m) { m.insert("critical", 0); }, false},
        {"date without a time", [](QJsonObject& m) { m.insert("releaseDate", "2025-03-01"); }, false},
        {"date without a zone", [](QJsonObject& m) { m.insert("releaseDate", "2025-03-01T12:00:00"); }, false},
        {"date with an offset", [](QJsonObject& m) { m.insert("releaseDate", "2025-03-01T12:00:00+02:00"); }, true},
        {"impossible date", [](QJsonObject& m) { m.insert("releaseDate", "2025-02-30T12:00:00Z"); }, false},
        {"empty URL", [](QJsonObject& m) { m.insert("downloadURL", ""); }, false},
        {"not a URL", [](QJsonObject& m) { m.insert("downloadURL", "not a url"); }, false},
        {"relative URL", [](QJsonObject& m) { m.insert("downloadURL", "/Ondral.zip"); }, false},
        {"plain http URL", [](QJsonObject& m) { m.insert("downloadURL", "http://example.invalid/a.zip"); }, true},
        {"channel with a capital", [](QJsonObject& m) { m.insert("channel", "Beta"); }, false},
        {"unknown channel", [](QJsonObject& m) { m.insert("channel", "canary"); }, false},
        {"empty channel", [](QJsonObject& m) { m.insert("channel", ""); }, false},
        {"channel nightly", [](QJsonObject& m) { m.insert("channel", "nightly"); }, true},
        {"upper-case digest", [](QJsonObject& m) { m.insert("sha256", "BA7816BF"); }, true},
        {"version with a slash", [](QJsonObject& m) { m.insert("version", "../../evil"); }, false},
        {"version ..", [](QJsonObject& m) { m.insert("version", ".."); }, false},
        {"empty version", [](QJsonObject& m) { m.insert("version", ""); }, false},
        {"version of 65 characters", [](QJsonObject& m) { m.insert("version", QString(65, u'1')); }, false},
        {"version with a line feed", [](QJsonObject& m) { m.insert("version", "1.0\n"); }, false},
        {"version 1.0.0-beta+7", [](QJsonObject& m) { m.insert("version", "1.0.0-beta+7"); }, true},
    };
    for (const DocumentCase& c : cases) {
        QJsonObject document = manifestJson();
        c.change(document);
        // Only CodingError counts as a refusal; any other exception escapes the loop and fails the
        // whole test.
        bool decoded = true;
        try {
            decode(document);
        } catch (const CodingError&) {
            decoded = false;
        }
        // The case name goes into the failure message, since nothing else in the loop shows which
        // case failed.
        EXPECT_EQ(decoded, c.valid) << c.name;
    }
}

TEST(UpdateManifest, RefusesDocumentsThatAreNoObject)
{
    // Covers a top-level array, a bare number, truncated JSON and empty input, each of which must
    // raise CodingError specifically.
    for (const QByteArray& document : {QByteArray("[]"), QByteArray("42"), QByteArray("{"), QByteArray("")})
        EXPECT_THROW(decodeUpdateManifest(document), CodingError) << document.constData();
}

TEST(UpdateManifest, RefusesIntegersBeyondSixtyFourBits)
{
    const QByteArray valid = text(manifestJson());
    for (const QByteArray& number : {QByteArray("9223372036854775808"), QByteArray("-92233720368547758080")}) {
        QByteArray document = valid;
        // Edits the serialized text, so the decoder sees these exact digits instead of a number
        // that was first stored in a QJsonValue.
        document.replace("\"buildNumber\":42", "\"buildNumber\":" + number);
        // The replacement only matches if text() writes the key compactly with no space around the
        // colon. Without this check, a missed replacement would leave the valid document, which
        // decodes, and the test would fail with no clear cause.
        ASSERT_NE(document, valid);
        EXPECT_THROW(decodeUpdateManifest(document), CodingError) << number.constData();
    }
    QByteArray largest = valid;
    largest.replace("\"buildNumber\":42", "\"buildNumber\":9223372036854775807");
    // 9223372036854775807 is the largest qint64 and must still decode exactly, one below the first
    // refused value.
    EXPECT_EQ(decodeUpdateManifest(largest).buildNumber, std::numeric_limits<qint64>::max());
}

TEST(UpdateManifest, AnAbsentDeltaListDiffersFromAnEmptyOne)
{
    QJsonObject withoutKey = manifestJson();
    withoutKey.remove("deltaUpdates");
    QJsonObject withNull = manifestJson();
    withNull.insert("deltaUpdates", QJsonValue::Null);
    QJsonObject withEmpty = manifestJson();
    withEmpty.insert("deltaUpdates", QJsonArray{});

    // Absent and null both decode to an empty optional, while [] gives an engaged optional that
    // holds an empty list. Equality therefore treats the first two as the same manifest and the
    // third as a different one.
    EXPECT_FALSE(decode(withoutKey).deltaUpdates);
    EXPECT_FALSE(decode(withNull).deltaUpdates);
    ASSERT_TRUE(decode(withEmpty).deltaUpdates);
    EXPECT_TRUE(decode(withEmpty).deltaUpdates->isEmpty());
    EXPECT_EQ(decode(withoutKey), decode(withNull));
    EXPECT_NE(decode(withoutKey), decode(withEmpty));
}

TEST(UpdateManifest, NullAndAbsentNotesFormsAreBothNone)
{
    QJsonObject nullHtml = manifestJson();
    setNotes(nullHtml, "html", QJsonValue::Null);
    // A null html form decodes as absent, the same as the fixture, which has no html key.
    EXPECT_FALSE(decode(nullHtml).releaseNotes.html);
    EXPECT_FALSE(decode(manifestJson()).releaseNotes.html);
}

TEST(UpdateManifest, EqualityComparesEveryField)
{
    const UpdateManifest original = decode(manifestJson());
    QJsonObject otherSignature = manifestJson();
    otherSignature.insert("signature", "AAAB");
    QJsonObject sameInstant = manifestJson();
    // 14:00 at +02:00 is 12:00 UTC, the fixture's instant, so equality has to compare instants and
    // not the written offset.
    sameInstant.insert("releaseDate", "2025-03-01T14:00:00+02:00");

    EXPECT_EQ(decode(manifestJson()), original);
    EXPECT_NE(decode(otherSignature), original);
    EXPECT_EQ(decode(sameInstant), original) << "dates compare as points in time";
}

TEST(UpdateManifest, EncodingLeavesAbsentOptionalsOutAndReadsBack)
{
    QJsonObject document = manifestJson();
    document.remove("deltaUpdates");
    setNotes(document, "markdown", QJsonValue::Undefined);
    const UpdateManifest manifest = decode(document);

    const QJsonObject encoded = manifest.toJson();
    // Absent optionals must be left out of the encoded object, not written as null.
    EXPECT_FALSE(encoded.contains("deltaUpdates"));
    EXPECT_FALSE(encoded.value("releaseNotes").toObject().contains("html"));
    EXPECT_FALSE(encoded.value("releaseNotes").toObject().contains("markdown"));
    // The channel is encoded as its lower-case raw string.
    EXPECT_EQ(encoded.value("channel"), "stable");
    EXPECT_EQ(UpdateManifest::fromJson(encoded), manifest);
    // Also round-trips the full fixture, with the delta list present.
    EXPECT_EQ(UpdateManifest::fromJson(decode(manifestJson()).toJson()), decode(manifestJson()));
}

TEST(UpdateManifest, ADecodingErrorNamesTheMember)
{
    QJsonObject document = manifestJson();
    // A string where the delta's integer fileSize belongs; the reported path joins keys with dots
    // and gives array indices in brackets.
    setDelta(document, "fileSize", "big");
    try {
        decode(document);
        // Reached only if decoding succeeded.
        FAIL() << "decoded";
    } catch (const CodingError& e) {
        EXPECT_EQ(e.path(), "deltaUpdates[0].fileSize");
    }
}

TEST(UpdateChannel, RawValuesMatchExactly)
{
    // Fixes the order in which allUpdateChannels lists the channels.
    EXPECT_EQ(allUpdateChannels(),
              (std::array{UpdateChannel::stable, UpdateChannel::beta, UpdateChannel::alpha, UpdateChannel::nightly}));
    for (UpdateChannel channel : allUpdateChannels()) {
        EXPECT_EQ(updateChannelFromRawValue(rawValue(channel)), channel);
        // A channel must hash the same as its raw string under the same seed.
        EXPECT_EQ(qHash(channel, 7), qHash(rawValue(channel), 7));
    }
    // Different case, leading whitespace, the empty string and unknown words are all refused.
    for (const char* other : {"Stable", " beta", "", "release"})
        EXPECT_FALSE(updateChannelFromRawValue(other)) << other;
}

}  // namespace
