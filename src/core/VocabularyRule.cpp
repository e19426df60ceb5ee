/*
 * Defines how vocabulary rules compare, hash and round-trip through JSON, either as one array or
 * as an object of arrays keyed by application identifier. Equality and hashing both use the NFC
 * forms of the texts. Decoding keeps every rule it can read and clears the complete flag only when
 * something is skipped.
 */
#include "core/VocabularyRule.h"

#include "core/JsonDecoding.h"
#include "core/OrderedJson.h"
#include "core/Uuid.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

namespace ondral {

namespace {

QString canonical(const QString& text)
{
    // A precomposed "é" and an "e" followed by a combining acute accent both map to the
    // precomposed form.
    return text.normalized(QString::NormalizationForm_C);
}

}  // namespace

bool operator==(const VocabularyRule& a, const VocabularyRule& b)
{
    return a.id == b.id && canonical(a.incorrect) == canonical(b.incorrect) && canonical(a.correct) == canonical(b.correct);
}

size_t qHash(const VocabularyRule& rule, size_t seed)
{
    // Hashes the same canonical texts that operator== compares, so equal rules hash equal.
    return qHashMulti(seed, rule.id, canonical(rule.incorrect), canonical(rule.correct));
}

QByteArray VocabularyRule::toJson() const
{
    return json::OrderedObject()
        .add(QStringLiteral("id"), uuidString(id))
        .add(QStringLiteral("incorrect"), incorrect)
        .add(QStringLiteral("correct"), correct)
        .toJson();
}

VocabularyRule VocabularyRule::fromJson(const QJsonObject& object)
{
    return VocabularyRule{json::requireUuid(object, QStringLiteral("id")),
                          json::requireString(object, QStringLiteral("incorrect")),
                          json::requireString(object, QStringLiteral("correct"))};
}

QByteArray encodeVocabularyRules(const VocabularyRules& rules)
{
    return encodeElements(rules);
}

QByteArray encodeVocabularyRulesByApp(const VocabularyRulesByApp& rules)
{
    json::OrderedObject object;
    // QMap iterates in key order, so members come out sorted by application identifier. Each value
    // is pasted in as already rendered array text.
    for (auto it = rules.cbegin(); it != rules.cend(); ++it)
        object.addRaw(it.key(), encodeVocabularyRules(it.value()));
    return object.toJson();
}

PartialDecode<VocabularyRules> decodeVocabularyRules(const QByteArray& json)
{
    return decodeReadableElements<VocabularyRule>(json, QStringLiteral("rule"));
}

PartialDecode<VocabularyRulesByApp> decodeVocabularyRulesByApp(const QByteArray& json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    // Unparsable text, or a document whose top level is an array, yields an empty map marked
    // incomplete.
    if (!document.isObject())
        return {{}, false};
    PartialDecode<VocabularyRulesByApp> result;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // A member that is not an array is skipped and marks the result incomplete; the other
        // applications still decode.
        if (!it.value().isArray()) {
            result.complete = false;
            continue;
        }
        const auto rules = decodeReadableElements<VocabularyRule>(it.value().toArray(), QStringLiteral("rule"));
        result.complete = result.complete && rules.complete;
        // An application is kept even when none of its rules could be read.
        result.value.insert(it.key(), rules.value);
    }
    return result;
}

}  // namespace ondral
