#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace ondral {

// A preset of the user's own: a name, a symbol and rewriting instructions in
// the user's words. The preset manager finds, replaces and deletes presets by
// `id`; a changed copy reaches its list only through the manager. The type
// itself enforces no length or emptiness rule; the editor limits the input.
struct CustomPreset {
    QUuid id;
    QString name;
    QString icon;  // a symbol name
    std::optional<QString> description;
    QString instructions;
    QDateTime createdAt;
    std::optional<QDateTime> lastUsedAt;  // set when the preset is selected
    bool isCloudProcessingRequired = true;

    // All eight fields; texts compare under canonical equivalence, dates by instant.
    friend bool operator==(const CustomPreset& a, const CustomPreset& b);

    // {"id", "name", "icon", "description"?, "instructions", "createdAt",
    // "lastUsedAt"?, "isCloudProcessingRequired"} in that order: the id in
    // upper case, dates as seconds since 2001-01-01, absent optionals left out.
    QByteArray toJson() const;
    // Throws DecodingError for a missing required member, a member of another
    // type or an id that is no UUID; a null optional reads as absent.
    static CustomPreset fromJson(const QJsonObject& object);
};

using CustomPresets = QList<CustomPreset>;

}  // namespace ondral
