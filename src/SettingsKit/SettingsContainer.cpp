/*
 * Implements the ready-made container. Construction and import run migrations through
 * migrateKeepingError, which records and prints a failure instead of throwing, while migrate()
 * records the failure and rethrows it. Export copies every value the storage reports as stored,
 * the schema version included. Import writes each snapshot value through storeSnapshotValue, skips
 * the schema version, then runs the pending migrations.
 */
#include "SettingsKit/SettingsContainer.h"

#include "SettingsKit/StandardOutput.h"

#include <limits>

namespace SettingsKit {

namespace {

// Stores a snapshot value by the first of the five types it has; false when
// it has none of them or the storage refuses it.
bool storeSnapshotValue(SettingsStorage& storage, const QString& key, const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return !storage.setValue(value.toString(), key);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        // Every signed integer type and the narrow unsigned ones fit in qint64 without loss, so
        // they are all kept as one integer type.
        return !storage.setValue<qint64>(value.toLongLong(), key);
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // Checked first so that a value above the qint64 maximum, such as 2^63, is reported as not
        // stored rather than converted out of range.
        return value.toULongLong() <= quint64(std::numeric_limits<qint64>::max())
            && !storage.setValue<qint64>(value.toLongLong(), key);
    case QMetaType::Double:
    case QMetaType::Float:
        // Float is widened to double; any error the storage returns makes this false.
        return !storage.setValue(value.toDouble(), key);
    case QMetaType::Bool:
        return !storage.setValue(value.toBool(), key);
    case QMetaType::QByteArray:
        return !storage.setValue(value.toByteArray(), key);
    default:
        return false;
    }
}

}  // namespace

BaseSettingsContainer::BaseSettingsContainer(std::shared_ptr<SettingsStorage> storage,
                                             std::shared_ptr<SettingsMigrationManager> migrationManager,
                                             QObject* parent)
    : SettingsContainer(parent), storage_(std::move(storage)), migrationManager_(std::move(migrationManager))
{
    migrateKeepingError();
}

void BaseSettingsContainer::migrate()
{
    if (!migrationManager_)
        return;
    try {
        migrationManager_->migrate();
        // Cleared only on success, so an error from an earlier run does not outlive a later
        // successful one.
        lastMigrationError_ = nullptr;
    } catch (...) {
        // Recorded before rethrowing, so lastMigrationError() matches what the caller receives.
        lastMigrationError_ = std::current_exception();
        throw;
    }
}

void BaseSettingsContainer::migrateKeepingError()
{
    try {
        migrate();  // during construction this is always the base's own
    } catch (...) {
        lastMigrationError_ = std::current_exception();
        // Printed instead of rethrown, so neither construction nor import fails because of a
        // migration error.
        printLine(QStringLiteral("Warning: Settings migration failed: ")
                  + errorDescription(std::current_exception()));
    }
}

void BaseSettingsContainer::resetAll()
{
    storage_->removeAll();
}

QVariantMap BaseSettingsContainer::exportSettings() const
{
    QVariantMap snapshot;
    for (const QString& key : storage_->storedKeys()) {
        if (auto value = storage_->storedValue(key))
            snapshot.insert(key, *value);
    }
    return snapshot;
}

QStringList BaseSettingsContainer::importSettings(const QVariantMap& settings)
{
    QStringList notStored;
    for (auto it = settings.cbegin(); it != settings.cend(); ++it) {
        // The store's own version decides which migrations still run.
        if (it.key() == SettingsMigrationManager::schemaVersionKey)
            continue;
        // A refused key is collected and the loop goes on, so one bad value does not stop the
        // others.
        if (!storeSnapshotValue(*storage_, it.key(), it.value()))
            notStored.append(it.key());
    }
    // Runs after every write, so the migrations see the imported values.
    migrateKeepingError();
    return notStored;
}

}  // namespace SettingsKit
