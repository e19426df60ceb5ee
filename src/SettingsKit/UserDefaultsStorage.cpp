/*
 * Adapts a platform user-defaults store to the SettingsStorage interface. Typed reads go through
 * object(), which also sees registered defaults, while the stored*() calls and moveValue() go
 * through storedObject(). Text values read as numbers, Bools or URLs are parsed by the helpers
 * below; values of other types use the store's own conversions. Writes pass through store() and
 * announce their key at once; removals announce theirs from removeValue() or removeAll(). Any
 * change of the store itself is announced again with an empty key through a queued connection.
 */
#include "SettingsKit/UserDefaultsStorage.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace SettingsKit {

namespace {

// The conversions of numeric text: the longest leading number after white
// space, as the store's getters read it ("42abc" is 42, "abc" is 0).
QString leadingNumber(const QString& text, bool integerOnly)
{
    // Trace for "  -3.5e+2x" with integerOnly false: the spaces are skipped, start sits on '-',
    // the digits give "3", the fraction gives "5", the exponent "+2" is accepted, and the result
    // is "-3.5e+2".
    int i = 0;
    const int n = int(text.size());
    while (i < n && text[i].isSpace())
        ++i;
    const int start = i;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    const int digitsStart = i;
    while (i < n && text[i] >= u'0' && text[i] <= u'9')
        ++i;
    // A lone sign or a lone '.' has no digits, so the result is empty.
    bool digits = i > digitsStart;
    if (!integerOnly) {
        if (i < n && text[i] == u'.') {
            const int fractionStart = ++i;
            while (i < n && text[i] >= u'0' && text[i] <= u'9')
                ++i;
            digits = digits || i > fractionStart;
        }
        // An 'e' is taken only after digits and only if at least one exponent digit follows, so
        // "1e" and "1e+" both stop at "1".
        if (digits && i < n && (text[i] == u'e' || text[i] == u'E')) {
            int j = i + 1;
            if (j < n && (text[j] == u'+' || text[j] == u'-'))
                ++j;
            const int exponentStart = j;
            while (j < n && text[j] >= u'0' && text[j] <= u'9')
                ++j;
            if (j > exponentStart)
                i = j;
        }
    }
    return digits ? text.mid(start, i - start) : QString();
}

qint64 integerFromText(const QString& text)
{
    const QString number = leadingNumber(text, true);
    if (number.isEmpty())
        return 0;
    bool ok = false;
    const qint64 value = number.toLongLong(&ok);
    if (ok)
        return value;
    // For sign-and-digit text, a failed toLongLong is taken as overflow and saturates:
    // "99999999999999999999" gives the qint64 maximum, and the same with '-' gives the minimum.
    return number.startsWith(u'-') ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
}

double doubleFromText(const QString& text)
{
    QString number = leadingNumber(text, false);
    // A trailing '.' as in "5." is dropped before conversion, while ".5" is kept as it is.
    if (number.endsWith(u'.'))
        number.chop(1);
    // The C locale makes '.' the decimal separator whatever the user's locale.
    return number.isEmpty() ? 0.0 : QLocale::c().toDouble(number);
}

// "Y", "y", "T" or "t" first, or a number that is not 0.
bool boolFromText(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Only the first character is checked, so "yes", "Tru" and "t0" are all true.
    if (!trimmed.isEmpty() && QStringLiteral("YyTt").contains(trimmed[0]))
        return true;
    // Otherwise the text counts as a number: "0.0" and "abc" are false, "2x" is true.
    return doubleFromText(trimmed) != 0.0;
}

std::optional<QUrl> urlFromText(const QString& text)
{
    // A path starting with '/' becomes a local-file URL. Anything else must parse strictly as a
    // valid absolute URL, so a relative text such as "example" gives none.
    if (text.startsWith(u'/'))
        return QUrl::fromLocalFile(text);
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return std::nullopt;
    return url;
}

}  // namespace

UserDefaultsStorage::UserDefaultsStorage(ondral::platform::UserDefaults& userDefaults) : userDefaults_(userDefaults)
{
    // Queued, so the notice comes on the main thread after the change, also
    // for a change made there; one still queued when the storage goes away
    // is dropped.
    connect(&userDefaults_, &ondral::platform::UserDefaults::changed, this, [this] { emit changes(QString()); },
            Qt::QueuedConnection);
}

// The key is announced even when nothing was stored under it.
void UserDefaultsStorage::removeValue(const QString& key)
{
    userDefaults_.removeObject(key);
    emit changes(key);
}

bool UserDefaultsStorage::contains(const QString& key) const
{
    return userDefaults_.object(key).isValid();
}

QStringList UserDefaultsStorage::allKeys() const
{
    // Stored keys come first in the store's order, then each registered key not already among
    // them. The contains() check is linear, so the merge grows with the square of the key count.
    QStringList keys = userDefaults_.storedKeys();
    const QVariantMap registered = userDefaults_.registeredDefaults();
    for (auto it = registered.cbegin(); it != registered.cend(); ++it) {
        if (!keys.contains(it.key()))
            keys.append(it.key());
    }
    return keys;
}

void UserDefaultsStorage::removeAll()
{
    // Registered defaults cannot be removed; what is stored over them is.
    for (const QString& key : userDefaults_.storedKeys())
        userDefaults_.removeObject(key);
    // One empty-key notice covers every removed key, also when none were stored.
    emit changes(QString());
}

QStringList UserDefaultsStorage::storedKeys() const
{
    return userDefaults_.storedKeys();
}

bool UserDefaultsStorage::containsStoredValue(const QString& key) const
{
    return userDefaults_.storedObject(key).isValid();
}

std::optional<QVariant> UserDefaultsStorage::storedValue(const QString& key) const
{
    const QVariant object = userDefaults_.storedObject(key);
    // Only these five types pass through as they are. A stored value of any other type reads as
    // absent, though containsStoredValue() still reports it.
    switch (object.typeId()) {
    case QMetaType::QString:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::Bool:
    case QMetaType::QByteArray:
        return object;
    default:
        return std::nullopt;
    }
}

bool UserDefaultsStorage::moveValue(const QString& from, const QString& to)
{
    const QVariant object = userDefaults_.storedObject(from);
    // A key that has only a registered default has nothing to move.
    if (!object.isValid())
        return false;
    // Moving a key onto itself succeeds with no write and no notice.
    if (from == to)
        return true;
    // A refused write leaves the source in place and reports failure.
    if (!userDefaults_.setObject(to, object))
        return false;
    // Two notices follow: `to` first, then `from` through removeValue().
    emit changes(to);
    removeValue(from);
    return true;
}

std::optional<QVariant> UserDefaultsStorage::readTyped(const QString& key, ValueKind kind) const
{
    using ondral::platform::UserDefaults;
    // Only a QString value is parsed by the helpers above; a value of any other type is converted
    // by the store.
    const QVariant object = userDefaults_.object(key);
    const bool text = object.typeId() == QMetaType::QString;
    switch (kind) {
    case ValueKind::String:
        if (auto s = UserDefaults::stringFrom(object))
            return QVariant(*s);
        return std::nullopt;
    // An absent key gives nullopt for numbers and Bools, but any present value gives a result: the
    // text "abc" reads as 0.
    case ValueKind::Integer:
        if (!object.isValid())
            return std::nullopt;
        return QVariant::fromValue<qint64>(text ? integerFromText(object.toString())
                                                : UserDefaults::integerFrom(object));
    case ValueKind::Double:
        if (!object.isValid())
            return std::nullopt;
        return QVariant(text ? doubleFromText(object.toString()) : UserDefaults::doubleFrom(object));
    case ValueKind::Float:
        if (!object.isValid())
            return std::nullopt;
        // A Float is computed as a double and then narrowed.
        return QVariant(float(text ? doubleFromText(object.toString()) : UserDefaults::doubleFrom(object)));
    case ValueKind::Bool:
        if (!object.isValid())
            return std::nullopt;
        return QVariant(text ? boolFromText(object.toString()) : UserDefaults::boolFrom(object));
    case ValueKind::Bytes:
        if (auto data = UserDefaults::dataFrom(object))
            return QVariant(*data);
        return std::nullopt;
    case ValueKind::Url:
        // Only text can become a URL; a value of any other type reads as none.
        if (text) {
            if (auto url = urlFromText(object.toString()))
                return QVariant(*url);
        }
        return std::nullopt;
    // Json falls through to nullopt here; JSON text is read by readJson().
    case ValueKind::Json:
        break;
    }
    return std::nullopt;
}

std::optional<QByteArray> UserDefaultsStorage::readJson(const QString& key) const
{
    return userDefaults_.dataValue(key);
}

std::optional<SettingsStorageError> UserDefaultsStorage::writeTyped(const QString& key, const QVariant& value,
                                                                    ValueKind kind)
{
    // The store keeps a float as a double itself.
    if (kind == ValueKind::Url)
        return store(key, QVariant(value.toUrl().toString(QUrl::FullyEncoded)));
    // A URL is stored as fully encoded text, which urlFromText() parses back on read. Every other
    // kind goes to the store as it is, and the store decides whether it can keep it.
    return store(key, value);
}

std::optional<SettingsStorageError> UserDefaultsStorage::writeJson(const QString& key, const QByteArray& json)
{
    // JSON is kept as a byte buffer, which readJson() reads back through dataValue().
    return store(key, QVariant(json));
}

std::optional<SettingsStorageError> UserDefaultsStorage::store(const QString& key, const QVariant& object)
{
    // A refused value gives an encoding error and no notice. On success the key is announced and
    // no error is returned.
    if (!userDefaults_.setObject(key, object))
        return encodingError(QStringLiteral("The user defaults cannot keep a value of this type"));
    emit changes(key);
    return std::nullopt;
}

}  // namespace SettingsKit
