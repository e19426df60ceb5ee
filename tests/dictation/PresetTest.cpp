/*
 * Tests the built-in transcription presets and user-defined CustomPreset: raw-value lookup,
 * display texts, JSON encoding and decoding, and equality. TranscriptionPreset is coded as its
 * bare raw string. CustomPreset writes its members in a fixed order, omits absent optionals and
 * round-trips through fromJson. Decoding failures are checked by the DecodingError kind they
 * throw.
 */
#include "core/DecodingError.h"
#include "core/ReferenceDate.h"
#include "dictation/CustomPreset.h"
#include "dictation/TranscriptionPreset.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace ondral;

namespace {

// Encoding writes this id in upper case, while decoding also accepts the lower-case form used in
// DecodingRules.
const QUuid kId = QUuid::fromString(QStringLiteral("6f1c2a7e-0b4d-4c8e-9a1f-2b3c4d5e6f70"));

QJsonObject object(const QByteArray& json)
{
    // Input that is not a JSON object yields an empty object, not an exception.
    return QJsonDocument::fromJson(json).object();
}

// Leaves description and lastUsedAt absent and never sets isCloudProcessingRequired, which still
// encodes as true.
CustomPreset samplePreset()
{
    CustomPreset preset;
    preset.id = kId;
    preset.name = QStringLiteral("Release notes");
    preset.icon = QStringLiteral("doc.text");
    preset.instructions = QStringLiteral("Write it as release notes.");
    // 86400.5 seconds past the reference date, written back as that same number under createdAt.
    preset.createdAt = dateFromReferenceSeconds(86400.5);
    return preset;
}

TEST(TranscriptionPreset, RawValuesMatchExactly)
{
    EXPECT_EQ(transcriptionPresetFromRawValue(QStringLiteral("meeting")), TranscriptionPreset::Meeting);
    // Lookup is exact: a different case, a leading space or an empty string all give nullopt.
    for (const char* raw : {"Raw", "GRAMMAR", "", " email"})
        EXPECT_EQ(transcriptionPresetFromRawValue(QString::fromLatin1(raw)), std::nullopt) << raw;
    // Every listed preset survives rawValue followed by lookup.
    for (TranscriptionPreset preset : allTranscriptionPresets())
        EXPECT_EQ(transcriptionPresetFromRawValue(rawValue(preset)), preset);
}

TEST(TranscriptionPreset, ListOrderAndPerCaseTexts)
{
    const auto& all = allTranscriptionPresets();
    EXPECT_EQ(all.front(), TranscriptionPreset::Raw);
    EXPECT_EQ(all.back(), TranscriptionPreset::Meeting);
    EXPECT_FALSE(requiresCloudProcessing(TranscriptionPreset::Raw));
    // Raw alone stays local; Grammar, Email and Meeting each need the cloud.
    for (TranscriptionPreset preset : {TranscriptionPreset::Grammar, TranscriptionPreset::Email, TranscriptionPreset::Meeting})
        EXPECT_TRUE(requiresCloudProcessing(preset)) << rawValue(preset).toStdString();
    // Display names differ from raw values, so raw values are what must be stored.
    EXPECT_EQ(displayName(TranscriptionPreset::Raw), QStringLiteral("None"));
    EXPECT_EQ(displayName(TranscriptionPreset::Email), QStringLiteral("Professional Email"));
    EXPECT_EQ(icon(TranscriptionPreset::Meeting), QStringLiteral("person.3"));
    EXPECT_EQ(description(TranscriptionPreset::Grammar), QStringLiteral("Fix spelling and grammar, preserve structure"));
}

TEST(TranscriptionPreset, CodedAsTheBareRawValue)
{
    EXPECT_EQ(toJson(TranscriptionPreset::Email), QJsonValue(QStringLiteral("email")));
    EXPECT_EQ(transcriptionPresetFromJson(QJsonValue(QStringLiteral("grammar"))), TranscriptionPreset::Grammar);
    try {
        // Decoding a value uses the same exact match as lookup, and a wrong-case string is
        // DataCorrupted rather than unknown.
        transcriptionPresetFromJson(QJsonValue(QStringLiteral("Email")));
        ADD_FAILURE() << "decoded";
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.kind(), DecodingError::Kind::DataCorrupted);
    }
    // A non-string value also throws.
    EXPECT_THROW(transcriptionPresetFromJson(QJsonValue(1)), DecodingError);
}

TEST(CustomPreset, AbsentOptionalsAreLeftOutAndTheFormRoundTrips)
{
    const CustomPreset preset = samplePreset();
    // Fixed key order: id, name, icon, instructions, createdAt, isCloudProcessingRequired, with
    // absent optionals omitted.
    EXPECT_EQ(preset.toJson(),
              QByteArray(R"({"id":"6F1C2A7E-0B4D-4C8E-9A1F-2B3C4D5E6F70","name":"Release notes","icon":"doc.text",)"
                         R"("instructions":"Write it as release notes.","createdAt":86400.5,"isCloudProcessingRequired":true})"));
    EXPECT_EQ(CustomPreset::fromJson(object(preset.toJson())), preset);

    CustomPreset full = preset;
    // An empty description counts as present and is written as "" between icon and instructions.
    full.description = QString();
    full.lastUsedAt = dateFromReferenceSeconds(90000);
    const QByteArray json = full.toJson();
    EXPECT_TRUE(json.contains(R"("icon":"doc.text","description":"","instructions")")) << json.constData();
    // lastUsedAt follows createdAt, and a whole number such as 90000 is written without a
    // fraction.
    EXPECT_TRUE(json.contains(R"("createdAt":86400.5,"lastUsedAt":90000,"isCloudProcessingRequired")")) << json.constData();
    EXPECT_EQ(CustomPreset::fromJson(object(json)), full);
}

TEST(CustomPreset, DecodingRules)
{
    // Null optionals decode as absent, unknown keys are ignored, a lower-case id is accepted and
    // an explicit false is kept.
    const CustomPreset decoded = CustomPreset::fromJson(object(
        R"({"id":"6f1c2a7e-0b4d-4c8e-9a1f-2b3c4d5e6f70","name":"n","icon":"i","description":null,"instructions":"x",)"
        R"("createdAt":0,"lastUsedAt":null,"isCloudProcessingRequired":false,"unknown":[1]})"));
    EXPECT_EQ(decoded.id, kId);
    EXPECT_EQ(decoded.description, std::nullopt);
    EXPECT_EQ(decoded.lastUsedAt, std::nullopt);
    EXPECT_FALSE(decoded.isCloudProcessingRequired);
    // Dates count from 2001, not from 1970.
    EXPECT_EQ(decoded.createdAt, QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC));

    // Each case breaks one rule: a missing isCloudProcessingRequired is KeyNotFound, a string date
    // or a numeric flag is TypeMismatch, and an unparsable id is DataCorrupted.
    const std::vector<std::pair<QByteArray, DecodingError::Kind>> failures{
        {R"({"id":"6F1C2A7E-0B4D-4C8E-9A1F-2B3C4D5E6F70","name":"n","icon":"i","instructions":"x","createdAt":0})",
         DecodingError::Kind::KeyNotFound},
        {R"({"id":"6F1C2A7E-0B4D-4C8E-9A1F-2B3C4D5E6F70","name":"n","icon":"i","instructions":"x","createdAt":"2001",)"
         R"("isCloudProcessingRequired":true})",
         DecodingError::Kind::TypeMismatch},
        {R"({"id":"6F1C2A7E-0B4D-4C8E-9A1F-2B3C4D5E6F70","name":"n","icon":"i","instructions":"x","createdAt":0,)"
         R"("isCloudProcessingRequired":1})",
         DecodingError::Kind::TypeMismatch},
        {R"({"id":"nope","name":"n","icon":"i","instructions":"x","createdAt":0,"isCloudProcessingRequired":true})",
         DecodingError::Kind::DataCorrupted},
    };
    for (const auto& [json, kind] : failures) {
        SCOPED_TRACE(json.constData());
        try {
            CustomPreset::fromJson(object(json));
            ADD_FAILURE() << "decoded";
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), kind);
        }
    }
}

TEST(CustomPreset, EqualityTakesEveryField)
{
    const CustomPreset a = samplePreset();
    CustomPreset selectedSince = a;
    selectedSince.lastUsedAt = dateFromReferenceSeconds(100);
    EXPECT_NE(a, selectedSince);

    CustomPreset decomposed = a;
    // "Cafe" with a combining accent and "Café" precomposed compare equal, so names are compared
    // as canonically equivalent text rather than code unit by code unit.
    decomposed.name = QStringLiteral("Cafe\u0301");
    CustomPreset precomposed = a;
    precomposed.name = QStringLiteral("Caf\u00e9");
    EXPECT_EQ(decomposed, precomposed);

    CustomPreset noDescription = a, emptyDescription = a;
    emptyDescription.description = QString();
    // An empty description and an absent one are different values.
    EXPECT_NE(noDescription, emptyDescription);
}

}  // namespace
