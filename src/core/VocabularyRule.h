#pragma once

#include "core/JsonArrays.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QUuid>

namespace ondral {

// One correction the user teaches the application: a term as transcription
// writes it and its replacement.
struct VocabularyRule {
    QUuid id;
    QString incorrect;
    QString correct;

    // Texts compare under canonical equivalence.
    friend bool operator==(const VocabularyRule& a, const VocabularyRule& b);

    // {"id": upper-case UUID text, "incorrect": ..., "correct": ...}, members in that order.
    QByteArray toJson() const;
    // Throws DecodingError when a member is missing, of another type, or "id" is no UUID.
    static VocabularyRule fromJson(const QJsonObject& object);
};

size_t qHash(const VocabularyRule& rule, size_t seed = 0);

using VocabularyRules = QList<VocabularyRule>;
// Rule lists of single applications, by application identifier.
using VocabularyRulesByApp = QMap<QString, VocabularyRules>;

// The stored JSON forms: an array of rules, and an object of rule arrays.
QByteArray encodeVocabularyRules(const VocabularyRules& rules);
QByteArray encodeVocabularyRulesByApp(const VocabularyRulesByApp& rules);

// Decoding keeps every rule it can read; `complete` tells whether anything was skipped.
PartialDecode<VocabularyRules> decodeVocabularyRules(const QByteArray& json);
PartialDecode<VocabularyRulesByApp> decodeVocabularyRulesByApp(const QByteArray& json);

}  // namespace ondral
