/*
 * Tests the JSON layer at two levels: json::encode and json::decode convert between CBOR values
 * and text, and encodeJson/decodeJson convert between C++ types and text. Encoding gives either
 * text or an error message. Decoding gives no value for any text that is not exactly one strict
 * JSON value, or for a value whose shape does not match the requested type. Byte arrays travel as
 * a {"$base64": ...} object and are read back with json::bytesFrom.
 */
#include "SettingsKit/Coding.h"
#include "SettingsKit/Json.h"

#include "Fixtures.h"

#include <QCborArray>
#include <QCborMap>

#include <gtest/gtest.h>

#include <cmath>

namespace json = SettingsKit::json;
using SettingsKit::decodeJson;
using SettingsKit::encodeJson;

namespace {

TEST(Json, WritesEachTypeSoThatItReadsBackAsItself)
{
    struct Case {
        const char* name;
        QCborValue value;
        QByteArray text;
    };
    QCborMap map;
    map.insert(QStringLiteral("b"), 1);
    map.insert(QStringLiteral("a"), QCborArray{true, nullptr});
    // Whole doubles keep a ".0" and negative zero keeps its sign, so both decode as doubles and
    // not integers; map keys keep their insertion order, "b" before "a".
    const std::vector<Case> cases{
        {"integer", QCborValue(qint64(-42)), "-42"},
        {"largest integer", QCborValue(std::numeric_limits<qint64>::max()), "9223372036854775807"},
        {"whole double", QCborValue(3.0), "3.0"},
        {"negative zero", QCborValue(-0.0), "-0.0"},
        {"fraction", QCborValue(0.1), "0.1"},
        {"exponent", QCborValue(1e300), "1e+300"},
        {"text", QCborValue(QStringLiteral("a\"b\\c\n\u00e9\U0001F600\x01")), "\"a\\\"b\\\\c\\n\xc3\xa9\xf0\x9f\x98\x80\\u0001\""},
        {"bytes", QCborValue(QByteArray("\x00\xff", 2)), "{\"$base64\":\"AP8=\"}"},
        {"bools and null", QCborValue(QCborArray{false, true, nullptr}), "[false,true,null]"},
        {"map", QCborValue(map), "{\"b\":1,\"a\":[true,null]}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const json::EncodeResult encoded = json::encode(c.value);
        ASSERT_TRUE(encoded.text) << encoded.error.toStdString();
        EXPECT_EQ(*encoded.text, c.text);
        const std::optional<QCborValue> decoded = json::decode(*encoded.text);
        ASSERT_TRUE(decoded);
        // A byte array decodes as the base64 object and not as bytes, so it is compared through
        // bytesFrom; every other case must keep its type as well as its value.
        if (c.value.isByteArray()) {
            EXPECT_EQ(json::bytesFrom(*decoded), c.value.toByteArray());
        } else {
            EXPECT_EQ(decoded->type(), c.value.type());
            EXPECT_EQ(*decoded, c.value);
        }
    }
}

TEST(Json, RefusesWhatJsonCannotHold)
{
    for (double d : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        const json::EncodeResult encoded = json::encode(QCborArray{1, d});
        EXPECT_FALSE(encoded.text);
        EXPECT_EQ(encoded.error, QStringLiteral("The value holds a number that is not finite, which JSON cannot represent"));
    }
    QCborMap numericKey;
    // CBOR allows integer keys, but JSON object keys must be strings, so this map cannot be
    // encoded.
    numericKey.insert(1, 2);
    EXPECT_FALSE(json::encode(numericKey).text);
    EXPECT_FALSE(json::encode(QCborValue(QCborSimpleType(99))).text);
}

TEST(Json, ReadsOnlyOneCompleteStrictValue)
{
    // "1e999" overflows a double, and 300 nested arrays are refused even though they are balanced,
    // so nesting depth is limited.
    const std::vector<QByteArray> bad{"", " ", "01", "1.", ".5", "+1", "1e", "NaN", "Infinity", "[1,]", "{\"a\":1,}",
                                      "{a:1}", "'x'", "\"unterminated", "\"tab\there\"", "\"\\x\"", "[1] [2]",
                                      "tru", "nul", "1e999", "\"\\u12\"", QByteArray(300, '[') + QByteArray(300, ']')};
    for (const QByteArray& text : bad)
        EXPECT_FALSE(json::decode(text)) << text.constData();

    EXPECT_EQ(json::decode(" \n[ 1 , {\"k\" : \"v\"} ]\t"), QCborValue(QCborArray{1, QCborMap{{QStringLiteral("k"), QStringLiteral("v")}}}));
    // Integers beyond 64 bits read as doubles; escaped surrogate pairs join.
    EXPECT_EQ(json::decode("9223372036854775808")->type(), QCborValue::Double);
    EXPECT_EQ(json::decode("\"\\ud83d\\ude00\\u00e9\"")->toString(), QStringLiteral("\U0001F600\u00e9"));
    // A lone escaped high surrogate becomes U+FFFD instead of failing the decode.
    EXPECT_EQ(json::decode("\"\\ud83d\"")->toString(), QString(QChar::ReplacementCharacter));
    // bytesFrom rejects text that is not base64, and also an object with any key besides
    // "$base64".
    EXPECT_FALSE(json::bytesFrom(*json::decode("{\"$base64\":\"!!\"}")));
    EXPECT_FALSE(json::bytesFrom(*json::decode("{\"$base64\":\"AA==\",\"other\":1}")));
}

TEST(Coding, DecodingIsStrictAboutTypes)
{
    // No coercion happens: a number is not a string, 5.0 is not an integer, "5" is not a number
    // and 1 is not a bool, yet integer text does read as a double.
    EXPECT_EQ(decodeJson<QString>("5"), std::nullopt);
    EXPECT_EQ(decodeJson<qint64>("5.0"), std::nullopt);
    EXPECT_EQ(decodeJson<qint64>("\"5\""), std::nullopt);
    EXPECT_EQ(decodeJson<double>("5"), 5.0);
    EXPECT_EQ(decodeJson<bool>("1"), std::nullopt);
    // 300 is outside the range of qint8, so decoding fails instead of wrapping.
    EXPECT_EQ(decodeJson<qint8>("300"), std::nullopt);
    EXPECT_EQ(decodeJson<QString>("{\"$base64\":\"AA==\"}"), std::nullopt);
    EXPECT_EQ(decodeJson<QByteArray>("\"AA==\""), std::nullopt);
    // One element of the wrong type fails the whole list instead of being dropped.
    EXPECT_EQ(decodeJson<QList<int>>("[1,\"2\"]"), std::nullopt);
    EXPECT_EQ(decodeJson<settingskit_test::Profile>("{\"name\":\"x\"}"), std::nullopt);
}

TEST(Coding, CollectionsOptionalsDatesAndRecordsRoundTrip)
{
    const QList<int> list{1, 2, 3};
    EXPECT_EQ(decodeJson<QList<int>>(*encodeJson(list).text), list);
    const std::map<QString, std::vector<double>> nested{{QStringLiteral("a"), {1.0, 2.5}}, {QStringLiteral("b"), {}}};
    EXPECT_EQ((decodeJson<std::map<QString, std::vector<double>>>(*encodeJson(nested).text)), nested);
    const QMap<QString, QByteArray> blobs{{QStringLiteral("k"), QByteArray("\x01\x02", 2)}};
    EXPECT_EQ((decodeJson<QMap<QString, QByteArray>>(*encodeJson(blobs).text)), blobs);
    const std::optional<QString> none;
    EXPECT_EQ(*encodeJson(none).text, "null");
    // The outer optional means decoding worked, and it holds an empty inner optional for null.
    EXPECT_EQ(decodeJson<std::optional<QString>>("null"), std::optional<std::optional<QString>>(none));
    const QDateTime date = QDateTime::fromMSecsSinceEpoch(1'700'000'000'123, Qt::UTC);
    EXPECT_EQ(decodeJson<QDateTime>(*encodeJson(date).text), date);
    // One second after the start of 2001 encodes as 1.0, so dates travel as a double of seconds
    // from that moment, which keeps the 123 ms above.
    EXPECT_EQ(*encodeJson(QDateTime(QDate(2001, 1, 1), QTime(0, 0, 1), Qt::UTC)).text, "1.0");
    const settingskit_test::Profile profile{QStringLiteral("ada"), 3};
    EXPECT_EQ(decodeJson<settingskit_test::Profile>(*encodeJson(profile).text), profile);
    const QUrl url(QStringLiteral("https://example.org/a b"));
    EXPECT_EQ(decodeJson<QUrl>(*encodeJson(url).text), url);
    // A record holding a number that is not finite cannot be written.
    EXPECT_FALSE(encodeJson(std::vector<double>{1.0, std::nan("")}).text);
}

}  // namespace
