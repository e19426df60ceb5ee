#pragma once

#include <QString>

#include <concepts>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "SettingsKit/BlockBuilder.h"
#include "SettingsKit/Error.h"
#include "SettingsKit/SettingsStorage.h"

namespace SettingsKit {

class SettingsMigrationError : public Error {
public:
    enum class Code { MigrationFailed, ValidationFailed, InvalidRollbackVersion, CorruptedSettings };

    static SettingsMigrationError migrationFailed(int version, std::exception_ptr underlyingError);
    static SettingsMigrationError validationFailed(int version, std::exception_ptr underlyingError);
    static SettingsMigrationError invalidRollbackVersion();
    static SettingsMigrationError corruptedSettings();

    Code code() const { return code_; }
    int version() const { return version_; }
    std::exception_ptr underlyingError() const { return underlyingError_; }

private:
    SettingsMigrationError(Code code, QString description, int version = 0, std::exception_ptr underlying = nullptr)
        : Error(std::move(description)), code_(code), version_(version), underlyingError_(std::move(underlying))
    {
    }

    Code code_;
    int version_;
    std::exception_ptr underlyingError_;
};

// One step of the stored settings' schema: migrate() changes the storage,
// validate() checks the result and throws when it is not as expected.
class SettingsMigration {
public:
    virtual ~SettingsMigration() = default;
    virtual int targetVersion() const = 0;
    virtual void migrate(SettingsStorage& storage) const = 0;
    virtual void validate(SettingsStorage& storage) const = 0;
};

using MigrationList = std::vector<std::shared_ptr<const SettingsMigration>>;

// A pair of functions; without a validation function it never fails validation.
class CustomMigration final : public SettingsMigration {
public:
    using Closure = std::function<void(SettingsStorage&)>;

    CustomMigration(int targetVersion, Closure migrationClosure, Closure validationClosure = {})
        : targetVersion_(targetVersion),
          migrationClosure_(std::move(migrationClosure)),
          validationClosure_(std::move(validationClosure))
    {
    }

    int targetVersion() const override { return targetVersion_; }
    void migrate(SettingsStorage& storage) const override { migrationClosure_(storage); }
    void validate(SettingsStorage& storage) const override
    {
        if (validationClosure_)
            validationClosure_(storage);
    }

private:
    int targetVersion_;
    Closure migrationClosure_;
    Closure validationClosure_;
};

// Removes a key. Only stored values count: a default registered for the key
// does not make validation fail.
class KeyRemovalMigration final : public SettingsMigration {
public:
    KeyRemovalMigration(int targetVersion, QString keyToRemove)
        : targetVersion_(targetVersion), keyToRemove_(std::move(keyToRemove))
    {
    }

    int targetVersion() const override { return targetVersion_; }
    const QString& keyToRemove() const { return keyToRemove_; }
    void migrate(SettingsStorage& storage) const override;
    void validate(SettingsStorage& storage) const override;

private:
    int targetVersion_;
    QString keyToRemove_;
};

// Moves the stored value of `oldKey` to `newKey` unchanged, whatever its
// type, when `oldKey` holds a value and `newKey` none. Otherwise nothing
// changes and validation fails, since the old key is still there. Only stored
// values count, not registered defaults.
class KeyRenameMigration final : public SettingsMigration {
public:
    KeyRenameMigration(int targetVersion, QString oldKey, QString newKey)
        : targetVersion_(targetVersion), oldKey_(std::move(oldKey)), newKey_(std::move(newKey))
    {
    }

    int targetVersion() const override { return targetVersion_; }
    const QString& oldKey() const { return oldKey_; }
    const QString& newKey() const { return newKey_; }
    void migrate(SettingsStorage& storage) const override;
    void validate(SettingsStorage& storage) const override;

private:
    int targetVersion_;
    QString oldKey_;
    QString newKey_;
};

// Assembles a list of migrations from parts written in order: a migration, a
// list of migrations, or an optional part (an absent one adds nothing).
struct MigrationDSL : detail::BlockBuilder<MigrationDSL, MigrationList> {
    template <typename M>
        requires std::derived_from<std::remove_cvref_t<M>, SettingsMigration>
    static MigrationList buildExpression(M&& migration)
    {
        return {std::make_shared<const std::remove_cvref_t<M>>(std::forward<M>(migration))};
    }
    template <typename M>
        requires std::derived_from<M, SettingsMigration>
    static MigrationList buildExpression(std::shared_ptr<M> migration)
    {
        return {std::move(migration)};
    }
    static MigrationList buildExpression(MigrationList list) { return list; }
};

// A chain of calls that each append one migration.
struct MigrationBuilder {
    MigrationList migrations;

    MigrationBuilder& renameKey(const QString& oldKey, const QString& newKey, int version);
    MigrationBuilder& removeKey(const QString& key, int version);
    MigrationBuilder& customMigration(int version, CustomMigration::Closure migrate,
                                      CustomMigration::Closure validate = {});
};

// Brings a storage's settings up to the schema version the running code
// expects. The stored version is an integer under "_settings_schema_version"
// in the same storage (0 when there is none). Runs on the caller's thread.
class SettingsMigrationManager {
public:
    static const QString schemaVersionKey;

    // Migrations run in order of target version; equal targets keep their order.
    SettingsMigrationManager(std::shared_ptr<SettingsStorage> storage, int currentVersion, MigrationList migrations);
    // From a block of MigrationDSL parts, run once.
    template <typename Block>
        requires std::is_invocable_r_v<MigrationList, Block&>
    SettingsMigrationManager(std::shared_ptr<SettingsStorage> storage, int currentVersion, Block&& block)
        : SettingsMigrationManager(std::move(storage), currentVersion, MigrationList(block()))
    {
    }

    const std::shared_ptr<SettingsStorage>& storage() const { return storage_; }
    const MigrationList& migrations() const { return migrations_; }
    int currentVersion() const { return currentVersion_; }

    int storedVersion() const;
    bool needsMigration() const { return storedVersion() < currentVersion_; }

    // Runs every migration above the stored version up to the current one:
    // migrate, validate, then record its target. The first error stops the
    // run and reaches the caller as it was thrown; what completed stays
    // applied and recorded, and the next run starts from there.
    void migrate();

    // Lowers the recorded version (undoing nothing), so that the next
    // migrate() runs the migrations above `version` again. Throws
    // invalidRollbackVersion unless `version` is below the current version.
    void rollback(int version);

private:
    void recordVersion(int version);

    std::shared_ptr<SettingsStorage> storage_;
    MigrationList migrations_;
    int currentVersion_;
};

}  // namespace SettingsKit
