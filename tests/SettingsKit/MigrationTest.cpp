/*
 * Checks the schema migration manager on each storage kind and on its own. The tests cover run
 * order by target version, how the reached version is recorded, stopping on failure and resuming,
 * rollback, and the rename, removal and custom migrations with their validation errors. Most tests
 * build migrations with `step`, which appends the step's name to a shared log, so the log shows
 * which steps ran and in what order. Each parameterised test gets a fresh `storage` from the
 * EachStorage fixture. A manager is built from that storage, a current version and a list of
 * migrations, and migrate() runs only the steps above the stored version, up to the current one.
 */
#include "SettingsKit/SettingsMigration.h"

#include "Fixtures.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace SettingsKit;
using namespace settingskit_test;

namespace {

// A reference to the manager's own key name, so a test can read the recorded version straight from
// the storage rather than through storedVersion().
const QString& kVersionKey = SettingsMigrationManager::schemaVersionKey;

// A migration that records its run in `log` and may fail.
std::shared_ptr<const SettingsMigration> step(int target, QStringList& log, const QString& name, bool fails = false)
{
    return std::make_shared<const CustomMigration>(target, [&log, name, fails](SettingsStorage&) {
        log.append(name);
        if (fails)
            throw std::runtime_error("step " + name.toStdString() + " broke");
    });
}

using MigrationOnEachStorage = EachStorage;

// The targets are 3, 1, 5, 2, 2 with current version 3. They run as 1, 2, 2, 3: target 5 is above
// the current version and is skipped, and the two steps with target 2 both run, in list order ("b"
// before "b2").
TEST_P(MigrationOnEachStorage, MigrationsRunInOrderOfTargetUpToTheCurrentVersion)
{
    QStringList log;
    SettingsMigrationManager manager(storage, 3,
                                     {step(3, log, "c"), step(1, log, "a"), step(5, log, "beyond"), step(2, log, "b"),
                                      step(2, log, "b2")});
    // A storage with no recorded version reads as version 0, so every step with a target of 1 or
    // more is pending.
    EXPECT_EQ(manager.storedVersion(), 0);
    EXPECT_TRUE(manager.needsMigration());
    manager.migrate();
    EXPECT_EQ(log, (QStringList{"a", "b", "b2", "c"}));
    EXPECT_EQ(manager.storedVersion(), 3);
    EXPECT_FALSE(manager.needsMigration());
    EXPECT_EQ(storage->value<qint64>(kVersionKey), 3);

    // Already current: nothing runs, nothing is written.
    QCoreApplication::processEvents();
    int writes = 0;
    QObject context;
    // `context` bounds the connection's lifetime to this test body.
    QObject::connect(storage.get(), &SettingsStorage::changes, &context, [&writes] { ++writes; });
    manager.migrate();
    QCoreApplication::processEvents();
    // The log still has four entries, so no step ran again.
    EXPECT_EQ(log.size(), 4);
    EXPECT_EQ(writes, 0);
}

// The highest migration target is 2 but the current version is 4, and the stored version still
// ends at 4.
TEST_P(MigrationOnEachStorage, TheCurrentVersionIsRecordedEvenWithoutAMigrationForIt)
{
    QStringList log;
    SettingsMigrationManager manager(storage, 4, {step(1, log, "a"), step(2, log, "b")});
    manager.migrate();
    EXPECT_EQ(log, (QStringList{"a", "b"}));
    EXPECT_EQ(manager.storedVersion(), 4);
}

TEST_P(MigrationOnEachStorage, AFailureStopsTheRunKeepsWhatCompletedAndTheNextRunResumes)
{
    QStringList log;
    bool broken = true;
    // `broken` is captured by reference, so the test can repair this step and rerun the same
    // manager.
    auto second = std::make_shared<const CustomMigration>(2, [&](SettingsStorage&) {
        log.append("b");
        if (broken)
            throw std::runtime_error("disk on fire");
    });
    SettingsMigrationManager manager(storage, 3, {step(1, log, "a"), second, step(3, log, "c")});
    try {
        manager.migrate();
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        // The migration's own error, not wrapped.
        EXPECT_STREQ(error.what(), "disk on fire");
    }
    // "c" never ran, and the stored version is 1, the last step that completed. So progress is
    // recorded after each step, not once at the end of the run.
    EXPECT_EQ(log, (QStringList{"a", "b"}));
    EXPECT_EQ(manager.storedVersion(), 1);

    broken = false;
    // The resumed run starts above version 1: "a" is not repeated, "b" runs a second time and then
    // "c" runs.
    manager.migrate();
    EXPECT_EQ(log, (QStringList{"a", "b", "b", "c"}));
    EXPECT_EQ(manager.storedVersion(), 3);
}

TEST_P(MigrationOnEachStorage, RollbackOnlyLowersTheRecordedVersion)
{
    QStringList log;
    SettingsMigrationManager manager(storage, 3, {step(1, log, "a"), step(2, log, "b"), step(3, log, "c")});
    manager.migrate();
    // Both an equal target (3) and a higher one (4) are refused with the same code and text, and
    // neither changes the stored version.
    for (int version : {3, 4}) {
        try {
            manager.rollback(version);
            FAIL() << "rolled back to " << version;
        } catch (const SettingsMigrationError& error) {
            EXPECT_EQ(error.code(), SettingsMigrationError::Code::InvalidRollbackVersion);
            EXPECT_STREQ(error.what(), "Cannot rollback to a version higher than or equal to current version");
        }
    }
    EXPECT_EQ(manager.storedVersion(), 3);
    // Rollback only rewrites the recorded version. The log stays at three entries, so no migration
    // is run or undone.
    manager.rollback(1);
    EXPECT_EQ(manager.storedVersion(), 1);
    EXPECT_EQ(log.size(), 3);
    // Because the recorded version is now 1, the next run repeats targets 2 and 3.
    manager.migrate();
    EXPECT_EQ(log, (QStringList{"a", "b", "c", "b", "c"}));
}

TEST_P(MigrationOnEachStorage, RenameMovesValuesOfEveryTypeUnchanged)
{
    // Seven values of different kinds, each under an "old" key; the loop below renames each one to
    // the matching "new" key at version 1.
    storage->setValue(QByteArray("\x00\x01\x02", 3), QStringLiteral("oldBytes"));
    storage->setValue(Profile{QStringLiteral("ada"), 3}, QStringLiteral("oldRecord"));
    storage->setValue(QStringList{QStringLiteral("x")}, QStringLiteral("oldList"));
    storage->setValue(7, QStringLiteral("oldInt"));
    storage->setValue(2.0, QStringLiteral("oldDouble"));
    storage->setValue(true, QStringLiteral("oldBool"));
    storage->setValue(QStringLiteral("t"), QStringLiteral("oldText"));
    MigrationBuilder builder;
    for (const char* name : {"Bytes", "Record", "List", "Int", "Double", "Bool", "Text"})
        builder.renameKey(QStringLiteral("old") + name, QStringLiteral("new") + name, 1);
    SettingsMigrationManager manager(storage, 1, builder.migrations);
    manager.migrate();

    EXPECT_EQ(storage->value<QByteArray>(QStringLiteral("newBytes")), QByteArray("\x00\x01\x02", 3));
    EXPECT_EQ(storage->value<Profile>(QStringLiteral("newRecord")), (Profile{QStringLiteral("ada"), 3}));
    EXPECT_EQ(storage->value<QStringList>(QStringLiteral("newList")), QStringList{QStringLiteral("x")});
    // An int written through the storage is kept as qint64, so the raw stored value is compared as
    // qint64.
    EXPECT_EQ(storage->storedValue(QStringLiteral("newInt")), QVariant::fromValue<qint64>(7));
    EXPECT_EQ(storage->storedValue(QStringLiteral("newDouble")), QVariant(2.0));
    EXPECT_EQ(storage->storedValue(QStringLiteral("newBool")), QVariant(true));
    EXPECT_EQ(storage->storedValue(QStringLiteral("newText")), QVariant(QStringLiteral("t")));
    // storedKeys() checks the raw store, so a leftover old key of any type would show up here.
    for (const QString& key : storage->storedKeys())
        EXPECT_FALSE(key.startsWith(QStringLiteral("old"))) << key.toStdString();
}

TEST_P(MigrationOnEachStorage, RenameOntoAnExistingKeyChangesNothingAndFailsValidation)
{
    storage->setValue(1, QStringLiteral("old"));
    storage->setValue(2, QStringLiteral("new"));
    // Both keys already hold values, so the rename must not overwrite "new".
    SettingsMigrationManager manager(storage, 4, MigrationBuilder().renameKey(QStringLiteral("old"), QStringLiteral("new"), 4).migrations);
    try {
        manager.migrate();
        FAIL() << "no error";
    } catch (const SettingsMigrationError& error) {
        EXPECT_EQ(error.code(), SettingsMigrationError::Code::ValidationFailed);
        // The error carries the failing version and wraps a DomainError with domain "Migration"
        // and code 1 as its underlying error.
        EXPECT_EQ(error.version(), 4);
        EXPECT_STREQ(error.what(), "Validation for version 4 failed: Old key 'old' still exists after migration");
        try {
            std::rethrow_exception(error.underlyingError());
        } catch (const DomainError& underlying) {
            EXPECT_EQ(underlying.domain(), QStringLiteral("Migration"));
            EXPECT_EQ(underlying.code(), 1);
        }
    }
    // Neither value changed: "old" still holds 1 and "new" still holds 2, which is why validation
    // reports the old key as still present.
    EXPECT_EQ(storage->value<int>(QStringLiteral("old")), 1);
    EXPECT_EQ(storage->value<int>(QStringLiteral("new")), 2);
    // The only step failed validation, so the version stays at 0.
    EXPECT_EQ(manager.storedVersion(), 0);
}

TEST_P(MigrationOnEachStorage, RemovalAndCustomMigrations)
{
    storage->setValue(1, QStringLiteral("gone"));
    bool validated = false;
    // The manager also accepts a function that returns the list; here buildBlock builds it from
    // migration values. A CustomMigration's second function is its validator.
    SettingsMigrationManager manager(storage, 2, [&] {
        return MigrationDSL::buildBlock(
            KeyRemovalMigration(1, QStringLiteral("gone")),
            CustomMigration(
                2, [](SettingsStorage& s) { s.setValue(QStringLiteral("yes"), QStringLiteral("added")); },
                [&validated](SettingsStorage& s) { validated = s.value<QString>(QStringLiteral("added")) == QStringLiteral("yes"); }));
    });
    manager.migrate();
    EXPECT_FALSE(storage->contains(QStringLiteral("gone")));
    EXPECT_TRUE(validated);  // validation sees what its migration wrote
    EXPECT_EQ(manager.storedVersion(), 2);
}

TEST_P(MigrationOnEachStorage, ACustomValidationErrorStopsTheRun)
{
    // The validator throws even though the migration itself does nothing; that alone stops the
    // run.
    const CustomMigration failing(1, [](SettingsStorage&) {}, [](SettingsStorage&) {
        throw SettingsMigrationError::corruptedSettings();
    });
    SettingsMigrationManager manager(storage, 1, MigrationDSL::buildBlock(failing));
    EXPECT_THROW(manager.migrate(), SettingsMigrationError);
    EXPECT_EQ(manager.storedVersion(), 0);
    // A CustomMigration built without a validator passes validation.
    EXPECT_NO_THROW(CustomMigration(1, [](SettingsStorage&) {}).validate(*storage));
}

INSTANTIATE_FOR_EACH_STORAGE(MigrationOnEachStorage);

TEST(Migration, RegisteredDefaultsDoNotBlockKeyMigrations)
{
    ondral::platform::InMemoryUserDefaults defaults;
    // "removed" and "renamed" exist only as registered defaults; "legacy" is the only stored
    // value.
    defaults.registerDefaults({{QStringLiteral("removed"), true}, {QStringLiteral("renamed"), 5}});
    defaults.setObject(QStringLiteral("legacy"), 9);
    auto storage = std::make_shared<UserDefaultsStorage>(defaults);
    SettingsMigrationManager manager(storage, 2,
                                     MigrationBuilder()
                                         .removeKey(QStringLiteral("removed"), 1)
                                         .renameKey(QStringLiteral("legacy"), QStringLiteral("renamed"), 2)
                                         .migrations);
    // Removing a key that is only registered, and renaming onto a key that is only registered,
    // both pass validation, because validation here looks at stored values only.
    EXPECT_NO_THROW(manager.migrate());
    // The moved value is kept as qint64 in the store.
    EXPECT_EQ(defaults.storedObject(QStringLiteral("renamed")), QVariant::fromValue<qint64>(9));
    EXPECT_FALSE(defaults.storedObject(QStringLiteral("legacy")).isValid());
    EXPECT_EQ(manager.storedVersion(), 2);
}

TEST(Migration, RemovalValidationFailsWhileAStoredValueRemains)
{
    InMemoryStorage storage;
    storage.setValue(1, QStringLiteral("x"));
    try {
        // validate() is called directly, without running the removal, so the stored "x" is still
        // there.
        KeyRemovalMigration(3, QStringLiteral("x")).validate(storage);
        FAIL() << "no error";
    } catch (const SettingsMigrationError& error) {
        EXPECT_STREQ(error.what(), "Validation for version 3 failed: Key 'x' still exists after removal migration");
    }
}

TEST(Migration, ErrorTextsAndTheBlockBuilder)
{
    const auto underlying = std::make_exception_ptr(std::runtime_error("boom"));
    // The text joins the version with the underlying exception's own what() text.
    EXPECT_STREQ(SettingsMigrationError::migrationFailed(2, underlying).what(), "Migration to version 2 failed: boom");
    EXPECT_STREQ(SettingsMigrationError::corruptedSettings().what(), "Settings data is corrupted and cannot be migrated");

    const std::optional<KeyRemovalMigration> absent;
    const std::optional<MigrationList> present = MigrationList{std::make_shared<const KeyRemovalMigration>(4, "p")};
    const bool either = false;
    // buildBlock flattens single migrations, lists, optionals and buildEither results in argument
    // order. The empty optional adds nothing, and only the chosen buildEither branch ("else") is
    // included.
    const MigrationList list = MigrationDSL::buildBlock(
        KeyRemovalMigration(1, QStringLiteral("a")), MigrationBuilder().removeKey(QStringLiteral("b"), 2).migrations,
        absent, present,
        either ? MigrationDSL::buildEither(MigrationBuilder().removeKey("then", 5).migrations)
               : MigrationDSL::buildEither(MigrationBuilder().removeKey("else", 6).migrations));
    QStringList keys;
    for (const auto& migration : list)
        keys.append(dynamic_cast<const KeyRemovalMigration&>(*migration).keyToRemove());
    EXPECT_EQ(keys, (QStringList{"a", "b", "p", "else"}));
}

}  // namespace
