/*
 * Builds the migration errors, implements the key removal and rename steps and the builder chain,
 * and runs the migrations through the manager. The manager stable-sorts its migrations by target
 * version once, at construction. On each run it reads the stored version from schemaVersionKey.
 * Each migration above that version and at most the current one runs migrate, then validate, then
 * records its target, so an exception leaves the last completed step recorded. After the loop the
 * current version itself is recorded.
 */
#include "SettingsKit/SettingsMigration.h"

#include <algorithm>
#include <limits>

namespace SettingsKit {

namespace {

// The underlying error of a key migration's failed validation.
std::exception_ptr migrationIssue(const QString& message)
{
    // The message becomes a DomainError in the "Migration" domain with code 1; it serves as the
    // underlying cause of a validation failure.
    return std::make_exception_ptr(DomainError(QStringLiteral("Migration"), 1, message));
}

}  // namespace

SettingsMigrationError SettingsMigrationError::migrationFailed(int version, std::exception_ptr underlyingError)
{
    // The underlying error's text is appended; for version 3 the description begins "Migration to
    // version 3 failed: ".
    const QString description = QStringLiteral("Migration to version %1 failed: ").arg(version)
        + errorDescription(underlyingError);
    return {Code::MigrationFailed, description, version, std::move(underlyingError)};
}

SettingsMigrationError SettingsMigrationError::validationFailed(int version, std::exception_ptr underlyingError)
{
    const QString description = QStringLiteral("Validation for version %1 failed: ").arg(version)
        + errorDescription(underlyingError);
    return {Code::ValidationFailed, description, version, std::move(underlyingError)};
}

SettingsMigrationError SettingsMigrationError::invalidRollbackVersion()
{
    // No version or cause is involved, so these stay 0 and null.
    return {Code::InvalidRollbackVersion,
            QStringLiteral("Cannot rollback to a version higher than or equal to current version")};
}

SettingsMigrationError SettingsMigrationError::corruptedSettings()
{
    return {Code::CorruptedSettings, QStringLiteral("Settings data is corrupted and cannot be migrated")};
}

void KeyRemovalMigration::migrate(SettingsStorage& storage) const
{
    storage.removeValue(keyToRemove_);
}

void KeyRemovalMigration::validate(SettingsStorage& storage) const
{
    if (storage.containsStoredValue(keyToRemove_)) {
        throw SettingsMigrationError::validationFailed(
            targetVersion_,
            migrationIssue(QStringLiteral("Key '") + keyToRemove_ + QStringLiteral("' still exists after removal migration")));
    }
}

void KeyRenameMigration::migrate(SettingsStorage& storage) const
{
    // Returning here is no failure by itself: the old key is still stored, so validate() is what
    // throws.
    if (!storage.containsStoredValue(oldKey_) || storage.containsStoredValue(newKey_))
        return;
    // A failed move leaves both keys as they were; validation then reports it.
    storage.moveValue(oldKey_, newKey_);
}

void KeyRenameMigration::validate(SettingsStorage& storage) const
{
    if (storage.containsStoredValue(oldKey_)) {
        throw SettingsMigrationError::validationFailed(
            targetVersion_,
            migrationIssue(QStringLiteral("Old key '") + oldKey_ + QStringLiteral("' still exists after migration")));
    }
}

MigrationBuilder& MigrationBuilder::renameKey(const QString& oldKey, const QString& newKey, int version)
{
    // Each call appends in call order; the manager's stable sort later keeps calls with the same
    // version in this order.
    migrations.push_back(std::make_shared<const KeyRenameMigration>(version, oldKey, newKey));
    return *this;
}

MigrationBuilder& MigrationBuilder::removeKey(const QString& key, int version)
{
    migrations.push_back(std::make_shared<const KeyRemovalMigration>(version, key));
    return *this;
}

MigrationBuilder& MigrationBuilder::customMigration(int version, CustomMigration::Closure migrate,
                                                    CustomMigration::Closure validate)
{
    migrations.push_back(std::make_shared<const CustomMigration>(version, std::move(migrate), std::move(validate)));
    return *this;
}

// Import skips this key, so a snapshot cannot overwrite the store's own version.
const QString SettingsMigrationManager::schemaVersionKey = QStringLiteral("_settings_schema_version");

SettingsMigrationManager::SettingsMigrationManager(std::shared_ptr<SettingsStorage> storage, int currentVersion,
                                                   MigrationList migrations)
    : storage_(std::move(storage)), migrations_(std::move(migrations)), currentVersion_(currentVersion)
{
    // Equal targets keep their given order; for example, two migrations for version 2 run in list
    // order, after any for version 1.
    std::stable_sort(migrations_.begin(), migrations_.end(),
                     [](const auto& a, const auto& b) { return a->targetVersion() < b->targetVersion(); });
}

int SettingsMigrationManager::storedVersion() const
{
    const std::optional<qint64> stored = storage_->value<qint64>(schemaVersionKey);
    // An absent version counts as 0, so every migration with a positive target is pending.
    if (!stored)
        return 0;
    // Clamped so that an out-of-range stored number cannot wrap when narrowed to int; for example,
    // 2^40 becomes the int maximum, which is at or above any current version, so nothing runs.
    return int(std::clamp<qint64>(*stored, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void SettingsMigrationManager::migrate()
{
    const int stored = storedVersion();
    // A store already at or above the current version is neither migrated nor written, so a store
    // from newer code is left as it is.
    if (stored >= currentVersion_)
        return;
    for (const auto& migration : migrations_) {
        const int target = migration->targetVersion();
        // With stored version 1 and current version 3, targets 2 and 3 run, while targets 1 and 4
        // are skipped.
        if (target <= stored || target > currentVersion_)
            continue;
        migration->migrate(*storage_);
        migration->validate(*storage_);
        // Recorded after each step, so an exception in a later step leaves this one counted, and
        // the next run resumes after it.
        recordVersion(target);
    }
    // Reached only when no step threw; it raises the version even when no migration targets the
    // current version.
    recordVersion(currentVersion_);
}

void SettingsMigrationManager::rollback(int version)
{
    // With current version 3, rollback(3) throws, while rollback(2) records 2 so that the
    // migration for version 3 runs again.
    if (version >= currentVersion_)
        throw SettingsMigrationError::invalidRollbackVersion();
    recordVersion(version);
}

void SettingsMigrationManager::recordVersion(int version)
{
    // The storage's error is thrown as it is, so a failed record stops migrate() at that step.
    if (auto error = storage_->setValue<qint64>(version, schemaVersionKey))
        throw *error;
}

}  // namespace SettingsKit
