#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <exception>
#include <memory>

#include "SettingsKit/SettingsMigration.h"
#include "SettingsKit/SettingsStorage.h"

namespace SettingsKit {

// The object an application keeps for its whole settings store: the storage,
// its migrations, and store-wide reset, export and import.
class SettingsContainer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual std::shared_ptr<SettingsStorage> storage() const = 0;
    virtual std::shared_ptr<SettingsMigrationManager> migrationManager() const = 0;
    virtual void migrate() = 0;
    virtual void resetAll() = 0;
    virtual QVariantMap exportSettings() const = 0;
    // Returns the keys whose values could not be stored.
    virtual QStringList importSettings(const QVariantMap& settings) = 0;
};

// The ready-made container, to use as it is or to extend.
//
// Snapshots (exportSettings, importSettings) hold values of five types, each
// kept as what it is: QString, qint64, double (also a whole number), bool and
// QByteArray.
class BaseSettingsContainer : public SettingsContainer {
    Q_OBJECT
public:
    // Runs the pending migrations at once. A failure does not stop
    // construction: it is printed, stays in lastMigrationError(), and the next
    // migrate() resumes from where the run stopped.
    explicit BaseSettingsContainer(std::shared_ptr<SettingsStorage> storage,
                                   std::shared_ptr<SettingsMigrationManager> migrationManager = nullptr,
                                   QObject* parent = nullptr);

    std::shared_ptr<SettingsStorage> storage() const override { return storage_; }
    std::shared_ptr<SettingsMigrationManager> migrationManager() const override { return migrationManager_; }

    // Runs the manager's migrate(), passing its error on; nothing without a manager.
    void migrate() override;
    // Removes every stored value.
    void resetAll() override;
    // Every stored value of the storage's own, with its type; registered
    // defaults are left out, and so are values of other types.
    QVariantMap exportSettings() const override;
    // Writes each value of one of the five types under its key, leaving other
    // keys alone and running no validator. The schema version is not taken
    // from the snapshot: the pending migrations run afterwards instead.
    // Returns the keys that were not stored (another type, or a value the
    // storage cannot keep).
    QStringList importSettings(const QVariantMap& settings) override;

    // The error of the last migration run (at construction, by migrate() or
    // after an import); null when it succeeded.
    std::exception_ptr lastMigrationError() const { return lastMigrationError_; }

private:
    void migrateKeepingError();

    const std::shared_ptr<SettingsStorage> storage_;
    const std::shared_ptr<SettingsMigrationManager> migrationManager_;
    std::exception_ptr lastMigrationError_;
};

}  // namespace SettingsKit
