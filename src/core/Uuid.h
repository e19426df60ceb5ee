#pragma once

#include <QString>
#include <QUuid>

#include <optional>

namespace ondral {

// The canonical UUID text: 36 characters, upper-case hexadecimal, no braces.
QString uuidString(const QUuid& uuid);
// A new random UUID in canonical text.
QString newUuidString();
// Reads the canonical form in either case; anything else (braces included) gives nothing.
std::optional<QUuid> uuidFromString(const QString& text);

}  // namespace ondral
