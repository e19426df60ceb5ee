/*
 * Builds the storage error values, each with a user-facing description and the payload its code
 * carries, and supplies a storage's base behaviour. The constructor fixes the thread the storage
 * lives on, which decides where queued `changes` signals go. The default typed read and write
 * serve storages that keep only JSON text: the read always reports absent, so `value()` goes on to
 * `readJson`, and the write always fails with an encoding error.
 */
#include "SettingsKit/SettingsStorage.h"

#include <QCoreApplication>
#include <QThread>

namespace SettingsKit {

SettingsStorageError SettingsStorageError::encodingFailed(std::exception_ptr underlyingError)
{
    SettingsStorageError error(Code::EncodingFailed,
                               QStringLiteral("Failed to encode value: ") + errorDescription(underlyingError));
    error.underlyingError_ = std::move(underlyingError);
    return error;
}

SettingsStorageError SettingsStorageError::decodingFailed(std::exception_ptr underlyingError)
{
    SettingsStorageError error(Code::DecodingFailed,
                               QStringLiteral("Failed to decode value: ") + errorDescription(underlyingError));
    error.underlyingError_ = std::move(underlyingError);
    return error;
}

SettingsStorageError SettingsStorageError::keyNotFound(const QString& key)
{
    SettingsStorageError error(Code::KeyNotFound, QStringLiteral("Key not found: ") + key);
    error.key_ = key;
    return error;
}

SettingsStorageError SettingsStorageError::invalidType(const QString& expected, const QString& actual)
{
    SettingsStorageError error(Code::InvalidType,
                               QStringLiteral("Invalid type. Expected: %1, actual: %2").arg(expected, actual));
    error.expected_ = expected;
    error.actual_ = actual;
    return error;
}

SettingsStorage::SettingsStorage()
{
    // When there is no application object, the storage stays on the thread that made it.
    if (const QCoreApplication* app = QCoreApplication::instance(); app && thread() != app->thread())
        moveToThread(app->thread());
}

std::optional<QVariant> SettingsStorage::readTyped(const QString&, ValueKind) const
{
    // Absent makes `value()` fall back to `readJson`, so a subclass that claims typed values but
    // does not override this still reads.
    return std::nullopt;
}

std::optional<SettingsStorageError> SettingsStorage::writeTyped(const QString&, const QVariant&, ValueKind)
{
    // `setValue` returns this as it is, with no fallback to JSON, so nothing is written and
    // nothing is announced.
    return encodingError(QStringLiteral("The storage keeps no typed values"));
}

SettingsStorageError SettingsStorage::encodingError(const QString& reason)
{
    // The reason travels inside the underlying error, and the description becomes "Failed to
    // encode value: " followed by that error's own description.
    return SettingsStorageError::encodingFailed(std::make_exception_ptr(DomainError(QStringLiteral("JSONEncoding"), 1, reason)));
}

}  // namespace SettingsKit
