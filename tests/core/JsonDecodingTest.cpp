/*
 * Checks the json helpers that read one key of a QJsonObject. The require functions return the
 * value or throw DecodingError. The optional functions return std::nullopt for a missing key or a
 * JSON null, but still throw when a present value has the wrong type. The parsed object holds one
 * key of each JSON type. The kindOf lambda turns each failing read into its error Kind.
 */
#include "core/JsonDecoding.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace ondral;

TEST(JsonDecoding, StrictTypesAndAbsentOptionals)
{
    const QJsonObject o = QJsonDocument::fromJson(R"({"s":"x","n":1.5,"i":3,"b":true,"z":null,"a":[],"o":{}})").object();
    EXPECT_EQ(json::requireString(o, "s"), QStringLiteral("x"));
    EXPECT_EQ(json::requireNumber(o, "n"), 1.5);
    EXPECT_EQ(json::requireInteger(o, "i"), 3);
    EXPECT_TRUE(json::requireBool(o, "b"));
    EXPECT_TRUE(json::requireArray(o, "a").isEmpty());
    EXPECT_TRUE(json::requireObject(o, "o").isEmpty());
    EXPECT_EQ(json::optionalString(o, "z"), std::nullopt);        // null is absent
    EXPECT_EQ(json::optionalString(o, "missing"), std::nullopt);
    EXPECT_EQ(json::optionalNumber(o, "n"), 1.5);
    EXPECT_EQ(json::optionalInteger(o, "i"), 3);
    EXPECT_EQ(json::optionalInteger(o, "z"), std::nullopt);
    EXPECT_EQ(json::optionalArray(o, "a"), QJsonArray());
    EXPECT_EQ(json::optionalObject(o, "o"), QJsonObject());
    EXPECT_EQ(json::optionalObject(o, "missing"), std::nullopt);

    // Returns the Kind of the DecodingError the read throws, or an empty optional if it returns
    // normally; any other exception escapes and fails the test.
    const auto kindOf = [](auto&& read) {
        try {
            read();
        } catch (const DecodingError& e) {
            return std::optional(e.kind());
        }
        return std::optional<DecodingError::Kind>();
    };
    using K = DecodingError::Kind;
    EXPECT_EQ(kindOf([&] { json::requireString(o, "missing"); }), K::KeyNotFound);
    EXPECT_EQ(kindOf([&] { json::requireString(o, "z"); }), K::TypeMismatch);  // null is not a string
    EXPECT_EQ(kindOf([&] { json::requireBool(o, "i"); }), K::TypeMismatch);    // a number is not a boolean
    EXPECT_EQ(kindOf([&] { json::requireInteger(o, "n"); }), K::TypeMismatch); // 1.5 is not an integer
    EXPECT_EQ(kindOf([&] { json::optionalBool(o, "s"); }), K::TypeMismatch);
    EXPECT_EQ(kindOf([&] { json::optionalInteger(o, "n"); }), K::TypeMismatch);
    EXPECT_EQ(kindOf([&] { json::optionalArray(o, "o"); }), K::TypeMismatch);
    EXPECT_EQ(kindOf([&] { json::optionalObject(o, "a"); }), K::TypeMismatch);
}
