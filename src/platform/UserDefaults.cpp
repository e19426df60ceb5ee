/*
 * Answers typed reads of settings: a key's stored value when one is valid, else its registered
 * default. Defaults are filtered by isStorable and normalized before going into `registered_`,
 * which a mutex guards. Each typed getter passes the raw QVariant to a converting helper, so a
 * missing or mismatched value reads as 0, false or nullopt rather than failing.
 */
#include "platform/UserDefaults.h"

#include <QLocale>
#include <QMutexLocker>

#include <cmath>
#include <limits>

namespace ondral::platform {

namespace {

// Bool counts as numeric, so true reads as 1 in integerFrom and doubleFrom.
bool isNumeric(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

}  // namespace

void UserDefaults::registerDefaults(const QVariantMap& defaults)
{
    // A later registration of the same key replaces the earlier default; values that fail
    // isStorable are skipped without notice.
    QMutexLocker lock(&registrationMutex_);
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it) {
        if (isStorable(it.value()))
            registered_.insert(it.key(), normalized(it.value()));
    }
}

QVariantMap UserDefaults::registeredDefaults() const
{
    QMutexLocker lock(&registrationMutex_);
    return registered_;
}

QVariant UserDefaults::object(const QString& key) const
{
    // The stored value is read before, and outside, the registration lock.
    QVariant stored = storedObject(key);
    if (stored.isValid())
        return stored;
    QMutexLocker lock(&registrationMutex_);
    return registered_.value(key);
}

bool UserDefaults::boolValue(const QString& key) const
{
    return boolFrom(object(key));
}

qint64 UserDefaults::integerValue(const QString& key) const
{
    return integerFrom(object(key));
}

double UserDefaults::doubleValue(const QString& key) const
{
    return doubleFrom(object(key));
}

float UserDefaults::floatValue(const QString& key) const
{
    return static_cast<float>(doubleValue(key));
}

std::optional<QString> UserDefaults::stringValue(const QString& key) const
{
    return stringFrom(object(key));
}

std::optional<QByteArray> UserDefaults::dataValue(const QString& key) const
{
    return dataFrom(object(key));
}

bool UserDefaults::boolFrom(const QVariant& v)
{
    // Doubles are tested directly so 0.5 reads as true instead of truncating to 0.
    if (v.typeId() == QMetaType::Double)
        return v.toDouble() != 0.0;
    return isNumeric(v) ? v.toLongLong() != 0 : false;
}

qint64 UserDefaults::integerFrom(const QVariant& v)
{
    if (!isNumeric(v))
        return 0;
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        if (!std::isfinite(d))
            return 0;
        // Large finite doubles clamp to the qint64 limits instead of overflowing the cast; 1e19
        // reads as the maximum.
        if (d >= 9.2e18)
            return std::numeric_limits<qint64>::max();
        if (d <= -9.2e18)
            return std::numeric_limits<qint64>::min();
        // Truncates toward zero: 2.7 reads as 2 and -2.7 as -2.
        return static_cast<qint64>(d);
    }
    return v.toLongLong();
}

double UserDefaults::doubleFrom(const QVariant& v)
{
    return isNumeric(v) ? v.toDouble() : 0.0;
}

std::optional<QString> UserDefaults::stringFrom(const QVariant& v)
{
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    if (isNumeric(v))
        return QString::number(v.toLongLong());
    return std::nullopt;
}

std::optional<QByteArray> UserDefaults::dataFrom(const QVariant& v)
{
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    return std::nullopt;
}

std::optional<QDateTime> UserDefaults::dateValue(const QString& key) const
{
    const QVariant v = object(key);
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    return std::nullopt;
}

std::optional<QStringList> UserDefaults::stringListValue(const QString& key) const
{
    const QVariant v = object(key);
    // A string list has to be a QVariantList of QString elements, the form normalized produces
    // from QStringList; any non-string element makes the whole read nullopt.
    if (v.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    QStringList out;
    for (const QVariant& element : v.toList()) {
        if (element.typeId() != QMetaType::QString)
            return std::nullopt;
        out.append(element.toString());
    }
    return out;
}

bool UserDefaults::isStorable(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QStringList:
        return true;
    case QMetaType::ULongLong:
        // Unsigned values above the qint64 maximum are refused, since normalized stores every
        // integer as qint64.
        return value.toULongLong() <= static_cast<quint64>(std::numeric_limits<qint64>::max());
    case QMetaType::QDateTime:
        return value.toDateTime().isValid();
    case QMetaType::QVariantList:
        // Lists and maps are storable only if every element is, checked recursively.
        for (const QVariant& element : value.toList()) {
            if (!isStorable(element))
                return false;
        }
        return true;
    case QMetaType::QVariantMap:
        for (const QVariant& element : value.toMap()) {
            if (!isStorable(element))
                return false;
        }
        return true;
    default:
        return false;
    }
}

QVariant UserDefaults::normalized(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        // All integer types become qint64, so reads see one integer type.
        return QVariant::fromValue<qint64>(value.toLongLong());
    case QMetaType::Float:
        // A float widens to double with its float rounding; 0.1f becomes 0.100000001…
        return QVariant::fromValue<double>(value.toFloat());
    case QMetaType::QStringList: {
        QVariantList list;
        for (const QString& s : value.toStringList())
            list.append(s);
        return list;
    }
    case QMetaType::QVariantList: {
        QVariantList list;
        for (const QVariant& element : value.toList())
            list.append(normalized(element));
        return list;
    }
    case QMetaType::QVariantMap: {
        QVariantMap map;
        const QVariantMap in = value.toMap();
        for (auto it = in.cbegin(); it != in.cend(); ++it)
            map.insert(it.key(), normalized(it.value()));
        return map;
    }
    case QMetaType::QDateTime:
        // Date-times are kept in UTC, so values from different time zones compare and store alike.
        return value.toDateTime().toUTC();
    default:
        return value;
    }
}

}  // namespace ondral::platform
