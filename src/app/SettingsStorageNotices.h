#pragma once

#include <QObject>

namespace ondral {

namespace platform {
class JsonFileUserDefaults;
class UserNotificationCenter;
}

// Tells the user, by one desktop notification each, that the settings file
// could not be read (naming the copy kept of it) or that changes to the
// settings cannot be saved; either would otherwise show only in the log.
// Main thread only.
class SettingsStorageNotices final : public QObject {
    Q_OBJECT
public:
    SettingsStorageNotices(platform::JsonFileUserDefaults& store, platform::UserNotificationCenter& notifications,
                           QObject* parent = nullptr);

    // Tells of a file that could not be read at load, and from now on of the
    // first write that fails.
    void start();

private:
    void checkWrite();

    platform::JsonFileUserDefaults& store_;
    platform::UserNotificationCenter& notifications_;
    bool writeFailureTold_ = false;
};

}  // namespace ondral
