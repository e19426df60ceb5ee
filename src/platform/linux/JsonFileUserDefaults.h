#pragma once

#include "platform/InMemoryUserDefaults.h"

#include <optional>

namespace ondral::platform {

// The persistent user-defaults store: one JSON file per domain in which every
// value carries its type, so a boolean, an integer and a whole-number double
// read back as what was written. Each change is written at once through an
// atomic file replacement, so a crash never leaves a half-written file.
class JsonFileUserDefaults : public InMemoryUserDefaults {
public:
    // Loads `<directory>/<domainName>.json`. What cannot be read is skipped,
    // and a copy of the file is kept beside it before anything overwrites it.
    JsonFileUserDefaults(QString directory, QString domainName);

    // The application's standard store: the main bundle's domain in the
    // user's configuration folder.
    static JsonFileUserDefaults& standard();
    static QString standardDirectory();

    void removePersistentDomain(const QString& domainName) override;
    bool synchronize() override;

    QString filePath() const;

    // What the user should hear of. The file could not be read whole at
    // load: the path of the copy kept of it (empty when none could be kept).
    std::optional<QString> unreadableCopy() const;
    // Why the last write failed, while the changes since have not reached
    // the file; read it after changed().
    std::optional<QString> writeError() const;

    // The file format, exposed for tests and tools.
    static QByteArray encode(const QVariantMap& values);
    struct Decoded {
        QVariantMap values;     // every value that could be read
        bool complete = false;  // false when anything was skipped or the file was unreadable
    };
    static Decoded decode(const QByteArray& json);

protected:
    void persistLocked() override;

private:
    bool writeLocked();

    bool fail(const QString& reason);

    const QString directory_;
    bool dirty_ = false;
    std::optional<QString> unreadableCopy_;  // set once, at load
    std::optional<QString> writeError_;
};

}  // namespace ondral::platform
