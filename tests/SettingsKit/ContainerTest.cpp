/*
 * Tests how the settings container exports, imports, resets and migrates settings on a storage.
 * The parameterized tests run once for each storage kind defined in the fixtures. A snapshot is a
 * flat QVariantMap of text, 64-bit integers, doubles, bools and byte arrays. Export reads a
 * snapshot from the storage, and import writes one back and returns the keys it could not store.
 * When a migration manager is given, it runs its pending migrations at construction and again
 * after each import, and a failure there is printed and kept instead of thrown.
 */
#include "SettingsKit/SettingsContainer.h"

#include "Fixtures.h"
#include "platform/linux/JsonFileUserDefaults.h"

#include <QPointF>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace SettingsKit;
using namespace settingskit_test;

namespace {

// One value of each of the five snapshot types.
QVariantMap sampleSnapshot()
{
    // "whole double" holds 3.0 so the type check can tell whether a double that happens to be
    // whole comes back as an integer.
    return {
        {QStringLiteral("text"), QStringLiteral("hello")},
        {QStringLiteral("integer"), QVariant::fromValue<qint64>(-7)},
        {QStringLiteral("whole double"), 3.0},
        {QStringLiteral("double"), 0.25},
        {QStringLiteral("bool"), true},
        {QStringLiteral("bytes"), QByteArray("\x00\x01\x02\x03", 4)},
    };
}

// Equal maps, and each value with the same type.
void expectSameSnapshot(const QVariantMap& actual, const QVariantMap& expected)
{
    // QVariantMap keys come out sorted, so this compares the key sets in one step, and the loop
    // then names each differing key through the trace.
    EXPECT_EQ(actual.keys(), expected.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        const QVariant value = actual.value(it.key());
        // Checked apart from equality because QVariant compares numeric values of different types
        // as equal, for example 3.0 and 3.
        EXPECT_EQ(value.typeId(), it.value().typeId());
        EXPECT_EQ(value, it.value());
    }
}

using ContainerOnEachStorage = EachStorage;

TEST_P(ContainerOnEachStorage, ExportThenImportRestoresEveryValueWithItsType)
{
    BaseSettingsContainer container(storage);
    // An empty result means every sample value was stored.
    EXPECT_TRUE(container.importSettings(sampleSnapshot()).isEmpty());
    expectSameSnapshot(container.exportSettings(), sampleSnapshot());

    // Kept before the reset so the same snapshot can be fed back after the store is emptied.
    const QVariantMap exported = container.exportSettings();
    container.resetAll();
    // After resetAll nothing is left stored, so the export that follows must be empty too.
    EXPECT_TRUE(storage->storedKeys().isEmpty());
    EXPECT_TRUE(container.exportSettings().isEmpty());
    container.importSettings(exported);
    expectSameSnapshot(container.exportSettings(), sampleSnapshot());
    // Read straight from the storage, not through export, to show that the bytes and the whole
    // double were stored in their own types.
    EXPECT_EQ(storage->value<QByteArray>(QStringLiteral("bytes")), QByteArray("\x00\x01\x02\x03", 4));
    EXPECT_EQ(storage->value<double>(QStringLiteral("whole double")), 3.0);
}

TEST_P(ContainerOnEachStorage, ImportReportsWhatItCannotStoreAndLeavesOtherKeysAlone)
{
    BaseSettingsContainer container(storage);
    // A key that is set before the import and is absent from the snapshot, so the import must
    // leave it untouched.
    storage->setValue(1, QStringLiteral("kept"));
    const QVariantMap snapshot{
        {QStringLiteral("list"), QVariantList{1, 2}},
        {QStringLiteral("small int"), 5},
        {QStringLiteral("point"), QVariant::fromValue(QPointF(1, 2))},
        {QStringLiteral("text"), QStringLiteral("x")},
    };
    // A list and a QPointF are not snapshot types, so both are refused; the expected list follows
    // the map's sorted key order.
    EXPECT_EQ(container.importSettings(snapshot), (QStringList{QStringLiteral("list"), QStringLiteral("point")}));
    EXPECT_FALSE(storage->contains(QStringLiteral("list")));
    // A plain int is accepted and stored widened to qint64.
    EXPECT_EQ(storage->storedValue(QStringLiteral("small int")), QVariant::fromValue<qint64>(5));
    EXPECT_EQ(storage->value<int>(QStringLiteral("kept")), 1);
}

TEST_P(ContainerOnEachStorage, ImportIgnoresTheSchemaVersionAndRunsThePendingMigrations)
{
    QStringList log;
    // Builds a manager at schema version 2, where migration 1 writes to the log and migration 2
    // renames "oldName" to "name"; the log shows which migrations ran.
    auto makeManager = [&] {
        return std::make_shared<SettingsMigrationManager>(
            storage, 2,
            MigrationBuilder()
                .customMigration(1, [&log](SettingsStorage&) { log.append("one"); })
                .renameKey(QStringLiteral("oldName"), QStringLiteral("name"), 2)
                .migrations);
    };
    BaseSettingsContainer container(storage, makeManager());
    // Construction already brought the empty store to version 2, so migration 1 has logged exactly
    // once.
    EXPECT_EQ(log, QStringList{"one"});

    // An old snapshot: its version and its old key.
    container.importSettings({{SettingsMigrationManager::schemaVersionKey, 0}, {QStringLiteral("oldName"), "ada"}});
    // The imported schema version 0 did not overwrite the stored version, and no migration ran
    // again.
    EXPECT_EQ(container.migrationManager()->storedVersion(), 2);
    EXPECT_EQ(log, QStringList{"one"});
    // The store was current, so nothing ran and the old key came in as it was.
    EXPECT_EQ(storage->value<QString>(QStringLiteral("oldName")), QStringLiteral("ada"));

    // A store that is behind catches up after the import.
    container.migrationManager()->rollback(1);
    // After the rollback to version 1, this import's version 99 is again ignored, and the pending
    // rename runs afterwards, moving "ada" from "oldName" to "name".
    container.importSettings({{SettingsMigrationManager::schemaVersionKey, 99}});
    EXPECT_EQ(storage->value<QString>(QStringLiteral("name")), QStringLiteral("ada"));
    EXPECT_FALSE(storage->contains(QStringLiteral("oldName")));
    EXPECT_EQ(container.migrationManager()->storedVersion(), 2);
}

TEST_P(ContainerOnEachStorage, AFailedMigrationAtConstructionIsPrintedKeptAndRaisedAgainByMigrate)
{
    // Captured by reference so that migration 2 fails during construction and succeeds on the
    // later retry.
    bool broken = true;
    auto manager = std::make_shared<SettingsMigrationManager>(
        storage, 3,
        MigrationBuilder()
            .customMigration(1, [](SettingsStorage&) {})
            .customMigration(2, [&broken](SettingsStorage&) {
                if (broken)
                    throw SettingsMigrationError::corruptedSettings();
            })
            .customMigration(3, [](SettingsStorage&) {})
            .migrations);
    std::unique_ptr<BaseSettingsContainer> container;
    // The constructor does not throw; it prints the failure as one warning line and carries on.
    EXPECT_EQ(printed([&] { container = std::make_unique<BaseSettingsContainer>(storage, manager); }),
              "Warning: Settings migration failed: Settings data is corrupted and cannot be migrated\n");
    ASSERT_TRUE(container->lastMigrationError());
    EXPECT_EQ(errorDescription(container->lastMigrationError()), QStringLiteral("Settings data is corrupted and cannot be migrated"));
    // Migration 1 completed before migration 2 threw, so the stored version stops at 1 and
    // migration 3 never ran.
    EXPECT_EQ(manager->storedVersion(), 1);
    // migrate() retries from version 1 and throws again while migration 2 still fails.
    EXPECT_THROW(container->migrate(), SettingsMigrationError);

    broken = false;
    container->migrate();
    // A successful migrate() clears the kept error.
    EXPECT_FALSE(container->lastMigrationError());
    EXPECT_EQ(manager->storedVersion(), 3);
}

// Creates an InMemory and a UserDefaults instance of every ContainerOnEachStorage test.
INSTANTIATE_FOR_EACH_STORAGE(ContainerOnEachStorage);

TEST(BaseSettingsContainer, WithoutAManagerMigrateDoesNothing)
{
    auto storage = std::make_shared<InMemoryStorage>();
    BaseSettingsContainer container(storage);
    EXPECT_EQ(container.migrationManager(), nullptr);
    EXPECT_NO_THROW(container.migrate());
    // With no manager nothing is written, not even a schema version key.
    EXPECT_TRUE(storage->allKeys().isEmpty());
}

TEST(BaseSettingsContainer, InMemoryExportLeavesOutListsAndRecords)
{
    auto storage = std::make_shared<InMemoryStorage>();
    storage->setValue(QStringList{QStringLiteral("a")}, QStringLiteral("list"));
    storage->setValue(Profile{QStringLiteral("ada"), 1}, QStringLiteral("record"));
    storage->setValue(1, QStringLiteral("number"));
    // Only the plain number is a snapshot type, so the string list and the Profile record are left
    // out of the export.
    EXPECT_EQ(BaseSettingsContainer(storage).exportSettings().keys(), QStringList{QStringLiteral("number")});
}

TEST(BaseSettingsContainer, UserDefaultsExportHoldsOnlyTheApplicationsOwnStoredValues)
{
    ondral::platform::InMemoryUserDefaults defaults;
    // A registered default is a fallback and not a stored value, so it must stay out of the
    // export.
    defaults.registerDefaults({{QStringLiteral("registered"), 5}});
    defaults.setObject(QStringLiteral("date"), QDateTime::currentDateTimeUtc());  // no snapshot type
    auto storage = std::make_shared<UserDefaultsStorage>(defaults);
    storage->setValue(QByteArray("\x01\x02", 2), QStringLiteral("blob"));
    storage->setValue(4, QStringLiteral("count"));
    BaseSettingsContainer container(storage);
    const QVariantMap exported = container.exportSettings();
    // The date and the registered default are absent, and the int comes back widened to qint64.
    expectSameSnapshot(exported, {{QStringLiteral("blob"), QByteArray("\x01\x02", 2)},
                                  {QStringLiteral("count"), QVariant::fromValue<qint64>(4)}});

    // Importing it elsewhere does not pin a registered default into the store.
    ondral::platform::InMemoryUserDefaults other;
    other.registerDefaults({{QStringLiteral("registered"), 6}});
    BaseSettingsContainer target(std::make_shared<UserDefaultsStorage>(other));
    target.importSettings(exported);
    // "registered" was never in the snapshot, so the target keeps its own default of 6 rather than
    // storing 5.
    EXPECT_FALSE(other.storedObject(QStringLiteral("registered")).isValid());
    EXPECT_EQ(other.integerValue(QStringLiteral("registered")), 6);

    container.resetAll();
    // Reset clears only the stored values; the registered default of 5 still answers reads.
    EXPECT_TRUE(defaults.storedKeys().isEmpty());
    EXPECT_EQ(defaults.integerValue(QStringLiteral("registered")), 5);
}

TEST(BaseSettingsContainer, ValuesKeepTheirTypesThroughTheSettingsFile)
{
    QTemporaryDir dir;
    {
        // The inner block ends this instance's lifetime before the same file is opened again
        // below, so the export reads what the file holds.
        ondral::platform::JsonFileUserDefaults defaults(dir.path(), QStringLiteral("settings"));
        BaseSettingsContainer(std::make_shared<UserDefaultsStorage>(defaults)).importSettings(sampleSnapshot());
    }
    ondral::platform::JsonFileUserDefaults reloaded(dir.path(), QStringLiteral("settings"));
    expectSameSnapshot(BaseSettingsContainer(std::make_shared<UserDefaultsStorage>(reloaded)).exportSettings(),
                       sampleSnapshot());
}

TEST(BaseSettingsContainer, ANumberJsonCannotHoldIsReportedByAnInMemoryImport)
{
    auto storage = std::make_shared<InMemoryStorage>();
    BaseSettingsContainer container(storage);
    // NaN cannot be held in JSON, so the in-memory storage refuses it and reports the key, while
    // "ok" is stored.
    EXPECT_EQ(container.importSettings({{QStringLiteral("nan"), std::nan("")}, {QStringLiteral("ok"), 1.0}}),
              QStringList{QStringLiteral("nan")});
    EXPECT_FALSE(storage->contains(QStringLiteral("nan")));
    EXPECT_EQ(storage->value<double>(QStringLiteral("ok")), 1.0);
}

}  // namespace
