/*
 * Keeps one domain's user defaults in a JSON file named after the domain, on top of the in-memory
 * store. Each value is written as a tagged object, a type name under "t" and the value under "v",
 * so 64-bit integers, NaN and infinities, bytes and dates round-trip. `encodeValue` and
 * `decodeValue` mirror each other, recursing through lists and maps. The constructor loads the
 * file, dropping entries it cannot decode and copying the file aside first. Writes replace the
 * file as a whole through QSaveFile, and a failure is kept in `writeError_` with the values still
 * dirty, so `synchronize` tries again.
 */
#include "platform/linux/JsonFileUserDefaults.h"

#include "platform/Bundle.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMutexLocker>
#include <QSaveFile>
#include <QStandardPaths>

#include <cmath>

Q_LOGGING_CATEGORY(lcDefaults, "app.ondral.platform.defaults")

namespace ondral::platform {

namespace {

constexpr auto kFormat = "ondral-user-defaults";
// `decode` rejects a file whose format or version differs, reading none of its values.
constexpr int kVersion = 1;

QJsonObject tagged(const char* type, const QJsonValue& value)
{
    // E.g. `tagged("int", 5)` gives {"t":"int","v":5}.
    return QJsonObject{{QStringLiteral("t"), QString::fromLatin1(type)}, {QStringLiteral("v"), value}};
}

QJsonValue encodeValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return tagged("bool", value.toBool());
    case QMetaType::LongLong:
        return tagged("int", value.toLongLong());
    case QMetaType::Double: {
        const double d = value.toDouble();
        // JSON numbers cannot hold NaN or infinities, so they are written as the strings "nan",
        // "inf" and "-inf", which `decodeValue` reads back.
        if (std::isnan(d))
            return tagged("double", QStringLiteral("nan"));
        if (std::isinf(d))
            return tagged("double", d > 0 ? QStringLiteral("inf") : QStringLiteral("-inf"));
        return tagged("double", d);
    }
    case QMetaType::QString:
        return tagged("string", value.toString());
    case QMetaType::QByteArray:
        // Bytes go as base64 text, since JSON strings cannot hold arbitrary bytes.
        return tagged("data", QString::fromLatin1(value.toByteArray().toBase64()));
    case QMetaType::QDateTime:
        // Written in UTC with milliseconds, so a date reads back at the same instant whatever the
        // local zone.
        return tagged("date", value.toDateTime().toUTC().toString(Qt::ISODateWithMs));
    case QMetaType::QVariantList: {
        QJsonArray array;
        for (const QVariant& element : value.toList())
            array.append(encodeValue(element));
        return tagged("list", array);
    }
    case QMetaType::QVariantMap: {
        QJsonObject object;
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            object.insert(it.key(), encodeValue(it.value()));
        return tagged("map", object);
    }
    default:
        return QJsonValue();  // never reached: only normalised values are stored
    }
}

std::optional<QVariant> decodeValue(const QJsonValue& json)
{
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject object = json.toObject();
    const QString type = object.value(QStringLiteral("t")).toString();
    const QJsonValue v = object.value(QStringLiteral("v"));
    if (type == QLatin1String("bool") && v.isBool())
        return QVariant(v.toBool());
    // Integers come back as qint64, matching the only integer type `encodeValue` writes.
    if (type == QLatin1String("int") && v.isDouble())
        return QVariant::fromValue<qint64>(v.toInteger());
    if (type == QLatin1String("double")) {
        if (v.isDouble())
            return QVariant(v.toDouble());
        const QString special = v.toString();
        if (special == QLatin1String("nan"))
            return QVariant(std::nan(""));
        if (special == QLatin1String("inf"))
            return QVariant(HUGE_VAL);
        if (special == QLatin1String("-inf"))
            return QVariant(-HUGE_VAL);
        return std::nullopt;
    }
    if (type == QLatin1String("string") && v.isString())
        return QVariant(v.toString());
    if (type == QLatin1String("data") && v.isString()) {
        // Malformed base64 rejects the value instead of decoding what it can.
        auto result = QByteArray::fromBase64Encoding(v.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!result)
            return std::nullopt;
        return QVariant(*result);
    }
    if (type == QLatin1String("date") && v.isString()) {
        const QDateTime date = QDateTime::fromString(v.toString(), Qt::ISODateWithMs).toUTC();
        // Moved to UTC, a time with an offset can leave the years 0 to 9999,
        // which the file cannot hold: it would be written as an empty text.
        if (!date.isValid() || date.toString(Qt::ISODateWithMs).isEmpty())
            return std::nullopt;
        return QVariant(date);
    }
    if (type == QLatin1String("list") && v.isArray()) {
        QVariantList list;
        for (const QJsonValue& element : v.toArray()) {
            auto decoded = decodeValue(element);
            // One unreadable element rejects the whole list, so its entry counts as unreadable.
            if (!decoded)
                return std::nullopt;
            list.append(*decoded);
        }
        return QVariant(list);
    }
    if (type == QLatin1String("map") && v.isObject()) {
        QVariantMap map;
        const QJsonObject members = v.toObject();
        for (auto it = members.begin(); it != members.end(); ++it) {
            auto decoded = decodeValue(it.value());
            if (!decoded)
                return std::nullopt;
            map.insert(it.key(), *decoded);
        }
        return QVariant(map);
    }
    // An unknown type, or a "v" of the wrong JSON type, is unreadable.
    return std::nullopt;
}

}  // namespace

JsonFileUserDefaults::JsonFileUserDefaults(QString directory, QString domainName)
    : InMemoryUserDefaults(std::move(domainName)), directory_(std::move(directory))
{
    QFile file(filePath());
    // No file yet: the defaults start empty and nothing is reported.
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcDefaults) << "Cannot read" << file.fileName() << file.errorString();
        return;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    const Decoded decoded = decode(bytes);
    QMutexLocker lock(&mutex_);
    // Whatever was decoded is kept even when incomplete; a file with three entries, one of them
    // bad, loads two.
    replaceStoredValues(decoded.values);
    if (decoded.complete)
        return;
    // Keep a copy of what could not be read before the next write replaces the file.
    const QString aside = filePath() + QStringLiteral(".unreadable-")
        + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    if (QFile::copy(filePath(), aside)) {
        qCWarning(lcDefaults) << "Parts of the user defaults could not be read; the file was kept as" << aside;
        unreadableCopy_ = aside;
    } else {
        qCWarning(lcDefaults) << "Parts of the user defaults could not be read and no copy could be kept:" << filePath();
        // Empty rather than unset: `unreadableCopy` then tells a failed copy apart from a file
        // read completely.
        unreadableCopy_ = QString();
    }
}

JsonFileUserDefaults& JsonFileUserDefaults::standard()
{
    // A fixed identifier names the domain when the bundle has none.
    static JsonFileUserDefaults defaults(standardDirectory(),
                                         Bundle::main().identifier().value_or(QStringLiteral("com.tessaro.Ondral")));
    return defaults;
}

QString JsonFileUserDefaults::standardDirectory()
{
    // On Linux the generic config location is normally ~/.config.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Ondral");
}

QString JsonFileUserDefaults::filePath() const
{
    return directory_ + QLatin1Char('/') + domainName() + QStringLiteral(".json");
}

void JsonFileUserDefaults::removePersistentDomain(const QString& domainName)
{
    // Its own domain goes through the in-memory store; any other domain only loses its file here.
    if (domainName == this->domainName()) {
        InMemoryUserDefaults::removePersistentDomain(domainName);
        return;
    }
    const QString path = directory_ + QLatin1Char('/') + domainName + QStringLiteral(".json");
    if (QFile::exists(path) && !QFile::remove(path))
        qCWarning(lcDefaults) << "Cannot remove user-defaults domain" << path;
}

std::optional<QString> JsonFileUserDefaults::unreadableCopy() const
{
    QMutexLocker lock(&mutex_);
    return unreadableCopy_;
}

std::optional<QString> JsonFileUserDefaults::writeError() const
{
    QMutexLocker lock(&mutex_);
    return writeError_;
}

bool JsonFileUserDefaults::synchronize()
{
    QMutexLocker lock(&mutex_);
    // Nothing unwritten counts as success without touching the file.
    return !dirty_ || writeLocked();
}

void JsonFileUserDefaults::persistLocked()
{
    // `dirty_` stays set when the write fails, so the next `synchronize` retries it.
    dirty_ = true;
    writeLocked();
}

bool JsonFileUserDefaults::writeLocked()
{
    if (!QDir().mkpath(directory_))
        return fail(QStringLiteral("The folder %1 cannot be created").arg(directory_));
    // QSaveFile writes a temporary file and renames it on commit, so a failed write leaves the
    // previous file whole.
    QSaveFile file(filePath());
    if (!file.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("%1 cannot be written: %2").arg(file.fileName(), file.errorString()));
    file.write(encode(storedValuesLocked()));
    if (!file.commit())
        return fail(QStringLiteral("%1 cannot be written: %2").arg(file.fileName(), file.errorString()));
    // A successful write clears any earlier error.
    dirty_ = false;
    writeError_.reset();
    return true;
}

// Always returns false, so callers can return its result directly.
bool JsonFileUserDefaults::fail(const QString& reason)
{
    qCWarning(lcDefaults).noquote() << reason;
    writeError_ = reason;
    return false;
}

QByteArray JsonFileUserDefaults::encode(const QVariantMap& values)
{
    QJsonObject encoded;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        encoded.insert(it.key(), encodeValue(it.value()));
    const QJsonObject root{{QStringLiteral("format"), QString::fromLatin1(kFormat)},
                           {QStringLiteral("version"), kVersion},
                           {QStringLiteral("values"), encoded}};
    // Indented, so the file can be read and edited by hand.
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

JsonFileUserDefaults::Decoded JsonFileUserDefaults::decode(const QByteArray& json)
{
    Decoded result;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // An unparsable file or a wrong root leaves `complete` false with no values, and the
    // constructor then copies the file aside.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return result;
    const QJsonObject root = document.object();
    if (root.value(QStringLiteral("format")).toString() != QLatin1String(kFormat)
        || root.value(QStringLiteral("version")).toInt() != kVersion || !root.value(QStringLiteral("values")).isObject())
        return result;
    // Complete only once the header is valid; any undecodable entry sets it back to false, while
    // the other entries are still read.
    result.complete = true;
    const QJsonObject members = root.value(QStringLiteral("values")).toObject();
    for (auto it = members.begin(); it != members.end(); ++it) {
        if (auto decoded = decodeValue(it.value()))
            result.values.insert(it.key(), *decoded);
        else
            result.complete = false;
    }
    return result;
}

}  // namespace ondral::platform
