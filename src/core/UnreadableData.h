#pragma once

#include <QString>
#include <QVariant>

namespace ondral::platform {
class UserDefaults;
}

namespace ondral {

// Keeps a stored value that could not be read under "<key>.unreadable" (or
// "<key>.unreadable.2", ... when that already holds something else) before the
// key is overwritten, so a bad record never costs the user the whole list.
// Returns the key the value was kept under.
QString keepUnreadableValue(platform::UserDefaults& defaults, const QString& key, const QVariant& value);

}  // namespace ondral
