/*
 * Reports settings-storage problems as desktop notifications. start reports once a file that could
 * not be read at load, then subscribes to the store's changes so that checkWrite can report a
 * failed write. A flag limits checkWrite to one notice per object, however often the store
 * changes.
 */
#include "app/SettingsStorageNotices.h"

#include "core/Uuid.h"
#include "platform/UserNotificationCenter.h"
#include "platform/linux/JsonFileUserDefaults.h"

namespace ondral {

SettingsStorageNotices::SettingsStorageNotices(platform::JsonFileUserDefaults& store,
                                               platform::UserNotificationCenter& notifications, QObject* parent)
    : QObject(parent), store_(store), notifications_(notifications)
{
}

void SettingsStorageNotices::start()
{
    if (const std::optional<QString> copy = store_.unreadableCopy()) {
        // An empty copy path means the unreadable file could not be kept, and the notice says so
        // instead of naming a file.
        const QString kept = copy->isEmpty() ? QStringLiteral("No copy of the file could be kept.")
                                             : QStringLiteral("The file was kept as %1.").arg(*copy);
        notifications_.add({newUuidString(), QStringLiteral("Settings could not be read"),
                            QStringLiteral("Ondral uses its default settings for what it could not read. ") + kept});
    }
    // The store may change on any thread; the notice is given here.
    connect(&store_, &platform::UserDefaults::changed, this, &SettingsStorageNotices::checkWrite, Qt::QueuedConnection);
    // Checked once right away, so a write that failed before the connection was made is still
    // reported.
    checkWrite();
}

void SettingsStorageNotices::checkWrite()
{
    // Once the user has been told, later failures stay silent, so repeated changes do not repeat
    // the notice.
    if (writeFailureTold_)
        return;
    const std::optional<QString> error = store_.writeError();
    if (!error)
        return;
    writeFailureTold_ = true;
    notifications_.add({newUuidString(), QStringLiteral("Settings cannot be saved"),
                        QStringLiteral("%1. Changes to the settings last only until Ondral quits; make sure its "
                                       "settings folder can be written.")
                            .arg(*error)});
}

}  // namespace ondral
