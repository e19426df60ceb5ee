/*
 * Checks how a vocabulary rule (an id with an incorrect and a correct text) goes to and from JSON,
 * and how rules compare. Writing gives the id, incorrect and correct members in that order, with
 * the id in upper case. Reading accepts either case of id, ignores unknown members, and throws a
 * DecodingError whose kind names the failure. Equality takes the id and both texts together and
 * treats canonically equivalent texts alike. Whole lists decode rule by rule and report through
 * `complete` whether any entry was dropped.
 */
#include "core/DecodingError.h"
#include "core/VocabularyRule.h"

#include <QJsonDocument>
#include <QSet>

#include <gtest/gtest.h>

using namespace ondral;

namespace {

const QUuid kId = QUuid::fromString(QStringLiteral("6f1c2a7e-0b4d-4c8e-9a1f-2b3c4d5e6f70"));

// QJsonDocument::fromJson gives a null document for text that does not parse, and its object() is
// then empty.
QJsonObject object(const char* json)
{
    return QJsonDocument::fromJson(json).object();
}

TEST(VocabularyRule, WritesTheThreeMembersInOrderWithAnUpperCaseId)
{
    const VocabularyRule rule{kId, QStringLiteral("gizmo"), QStringLiteral("GizMo")};
    // The expected id is kId's text upper-cased and without braces, unlike QUuid's default braced
    // lower-case form.
    EXPECT_EQ(rule.toJson(), QByteArray(R"({"id":"6F1C2A7E-0B4D-4C8E-9A1F-2B3C4D5E6F70","incorrect":"gizmo","correct":"GizMo"})"));
}

TEST(VocabularyRule, ReadsEitherCaseAndIgnoresExtraMembers)
{
    const VocabularyRule rule = VocabularyRule::fromJson(
        object(R"({"id":"6f1c2a7e-0b4d-4c8e-9a1f-2b3c4d5e6f70","incorrect":"","correct":"x","extra":1})"));
    EXPECT_EQ(rule, (VocabularyRule{kId, QString(), QStringLiteral("x")}));
    // An id read in lower case is still written back in upper case.
    EXPECT_TRUE(rule.toJson().startsWith(R"({"id":"6F1C2A7E-)"));
}

TEST(VocabularyRule, DecodingFailures)
{
    // Each row pairs a document with the error kind it must raise. A missing "correct" gives
    // KeyNotFound, and a number where text belongs gives TypeMismatch. An unparsable id and a
    // braced id both give DataCorrupted. A differently cased "ID" key counts as missing, so key
    // names are matched case-sensitively.
    const std::vector<std::pair<const char*, DecodingError::Kind>> table{
        {R"({"id":"6F1C2A7E-0B4D-4C8E-9A1F-2B3C4D5E6F70","incorrect":"a"})", DecodingError::Kind::KeyNotFound},
        {R"({"id":"6F1C2A7E-0B4D-4C8E-9A1F-2B3C4D5E6F70","incorrect":1,"correct":"b"})", DecodingError::Kind::TypeMismatch},
        {R"({"id":"not-a-uuid","incorrect":"a","correct":"b"})", DecodingError::Kind::DataCorrupted},
        {R"({"id":"{6F1C2A7E-0B4D-4C8E-9A1F-2B3C4D5E6F70}","incorrect":"a","correct":"b"})", DecodingError::Kind::DataCorrupted},
        {R"({"ID":"6F1C2A7E-0B4D-4C8E-9A1F-2B3C4D5E6F70","incorrect":"a","correct":"b"})", DecodingError::Kind::KeyNotFound},
    };
    for (const auto& [json, kind] : table) {
        // Names the failing row's JSON in any failure message.
        SCOPED_TRACE(json);
        try {
            VocabularyRule::fromJson(object(json));
            // Reaching here means a row decoded when it should have thrown.
            ADD_FAILURE() << "decoded";
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), kind);
        }
    }
}

TEST(VocabularyRule, IdentityAndEquality)
{
    const VocabularyRule a{kId, QStringLiteral("cafe\u0301"), QStringLiteral("x")};
    // Same texts under a fresh id, so only the id differs.
    const VocabularyRule sameTextsOtherId{QUuid::createUuid(), a.incorrect, a.correct};
    EXPECT_NE(a, sameTextsOtherId);
    // Rules that differ only by id stay distinct in a set.
    EXPECT_EQ((QSet<VocabularyRule>{a, sameTextsOtherId}).size(), 2);

    // Canonically equivalent texts are equal and hash alike.
    const VocabularyRule composed{kId, QStringLiteral("caf\u00e9"), QStringLiteral("x")};
    // `a` spells the accented letter as "e" plus a combining acute and `composed` uses the single
    // precomposed letter, yet they compare equal. Equality must therefore look past the code-point
    // form of the texts.
    EXPECT_EQ(a, composed);
    EXPECT_EQ(qHash(a), qHash(composed));

    VocabularyRule edited = a;
    edited.correct = QStringLiteral("y");
    // Editing a text keeps the id but breaks equality, so equality covers the texts as well as the
    // id.
    EXPECT_EQ(edited.id, a.id);
    EXPECT_NE(edited, a);
}

TEST(VocabularyRuleLists, DecodeRuleByRuleAndSayWhetherAnythingWasSkipped)
{
    const QByteArray list = R"([{"id":"6F1C2A7E-0B4D-4C8E-9A1F-2B3C4D5E6F70","incorrect":"a","correct":"b"},{"incorrect":"bad"}])";
    // The second entry lacks an id and "correct", so it is dropped. The first entry survives, and
    // `complete` turns false.
    const auto decoded = decodeVocabularyRules(list);
    EXPECT_FALSE(decoded.complete);
    ASSERT_EQ(decoded.value.size(), 1);
    EXPECT_EQ(decoded.value[0].incorrect, QStringLiteral("a"));

    // A lone object where an array is expected decodes to no rules and counts as incomplete.
    const auto single = decodeVocabularyRules(R"({"id":"6F1C2A7E-0B4D-4C8E-9A1F-2B3C4D5E6F70","incorrect":"a","correct":"b"})");
    EXPECT_FALSE(single.complete);
    EXPECT_TRUE(single.value.isEmpty());

    const VocabularyRulesByApp byApp{{QStringLiteral("org.example.Editor"), {VocabularyRule{kId, "a", "b"}}}};
    // Encoding a VocabularyRulesByApp map and decoding it again gives an equal map with nothing
    // skipped.
    const auto roundTrip = decodeVocabularyRulesByApp(encodeVocabularyRulesByApp(byApp));
    EXPECT_TRUE(roundTrip.complete);
    EXPECT_EQ(roundTrip.value, byApp);
}

}  // namespace
