/*
 * Writes UUIDs as upper-case text without braces and reads back only that 36-character hyphenated
 * form.
 */
#include "core/Uuid.h"

#include <QRegularExpression>

namespace ondral {

QString uuidString(const QUuid& uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

QString newUuidString()
{
    return uuidString(QUuid::createUuid());
}

std::optional<QUuid> uuidFromString(const QString& text)
{
    static const QRegularExpression canonical(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    // The pattern rejects braced forms that QUuid::fromString alone would also accept.
    if (!canonical.match(text).hasMatch())
        return std::nullopt;
    return QUuid::fromString(text);
}

}  // namespace ondral
