/*
 * Checks that SettingsStorageNotices tells the user, through a recording notification center, each
 * problem a JSON settings store meets, naming the folder it is in, and tells nothing when the
 * storage works. The first test lays out a temporary folder in five ways, starts the notices,
 * makes two changes to the store, lets the event loop run and compares the notification titles and
 * the last body. The second test starts from an unreadable file and checks that the notice names
 * the copy kept beside it. In both tests start() is called before any change, so a problem met
 * while loading and one met while saving both reach the notification center.
 */
#include "app/SettingsStorageNotices.h"

#include "platform/fake/RecordingUserNotificationCenter.h"
#include "platform/linux/JsonFileUserDefaults.h"

#include "support/EventLoop.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace ondral;
using namespace std::chrono_literals;

namespace {

// True only when the file opened and every byte was written; a short write counts as a failure, so
// a layout that half-succeeded fails its ASSERT.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The settings folder as the store finds it; true when it was laid out.
using Layout = std::function<bool(const QString& folder)>;

// Two changes are made in every case, yet each titles list holds at most one entry: a problem that
// makes both saves fail is still told only once.
struct StorageCase {
    const char* name;
    Layout layout;
    QStringList titles;        // of the notifications, in order, after two changes
    const char* bodyContains;  // in the last one
};

// The store's folder is a subfolder of the case's, so a file can stand in its way.
QString storeFolder(const QTemporaryDir& dir)
{
    return dir.filePath(QStringLiteral("Ondral"));
}

TEST(SettingsStorageNotices, TellEachProblemOnceWithWhereItIs)
{
    // "no file yet" leaves even the folder absent and expects silence, so a folder that can still
    // be made is no problem. "file cannot be replaced" makes d.json a directory, so the folder
    // exists but the file cannot be written there. A store named "d" keeps its settings in d.json.
    const std::vector<StorageCase> cases{
        {"readable and writable",
         [](const QString& folder) {
             // Valid encoded settings, so the load succeeds and nothing is expected.
             return QDir().mkpath(folder)
                 && writeFile(folder + "/d.json", platform::JsonFileUserDefaults::encode({{"k", true}}));
         },
         {},
         ""},
        {"no file yet", [](const QString&) { return true; }, {}, ""},
        {"unreadable file",
         [](const QString& folder) { return QDir().mkpath(folder) && writeFile(folder + "/d.json", "not json at all"); },
         {"Settings could not be read"},
         "d.json.unreadable-"},
        {"folder cannot be made",
         [](const QString& folder) { return writeFile(folder, "a file where the folder belongs"); },
         {"Settings cannot be saved"},
         "Ondral cannot be created"},
        {"file cannot be replaced",
         [](const QString& folder) { return QDir().mkpath(folder + "/d.json"); },
         {"Settings cannot be saved"},
         "d.json cannot be written"},
    };
    for (const StorageCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        // A layout that could not be made would test nothing, so the case stops here.
        ASSERT_TRUE(c.layout(storeFolder(dir)));
        platform::JsonFileUserDefaults store(storeFolder(dir), QStringLiteral("d"));
        platform::fake::RecordingUserNotificationCenter notifications;
        SettingsStorageNotices notices(store, notifications);
        notices.start();
        store.setObject(QStringLiteral("first"), 1);
        store.setObject(QStringLiteral("second"), 2);
        // The predicate is never true: this just runs the event loop for 50 ms so that notices
        // posted on a later turn reach the center.
        test::waitUntil([] { return false; }, 50ms);

        QStringList titles;
        for (const platform::UserNotification& notification : notifications.added)
            titles << notification.title;
        EXPECT_EQ(titles, c.titles);
        // With nothing told there is no body to check.
        if (notifications.added.empty())
            continue;
        const QString body = notifications.added.back().body;
        EXPECT_TRUE(body.contains(QString::fromUtf8(c.bodyContains))) << body.toStdString();
        // Every body names the store's own folder, not just the file.
        EXPECT_TRUE(body.contains(storeFolder(dir))) << "the place is not named: " << body.toStdString();
    }
}

TEST(SettingsStorageNotices, NameTheCopyKeptOfAnUnreadableFile)
{
    QTemporaryDir dir;
    // Here the store sits directly in the temporary folder, with its file already unreadable
    // before the store is built.
    ASSERT_TRUE(writeFile(dir.filePath("d.json"), "not json at all"));
    platform::JsonFileUserDefaults store(dir.path(), QStringLiteral("d"));
    platform::fake::RecordingUserNotificationCenter notifications;
    SettingsStorageNotices notices(store, notifications);
    notices.start();

    // No event-loop wait: the notice for what could not be read is already there once start()
    // returns.
    ASSERT_EQ(notifications.added.size(), 1u);
    // The part after "unreadable-" is not fixed, so the kept copy is found by pattern; exactly one
    // copy must exist.
    const QStringList kept = QDir(dir.path()).entryList({QStringLiteral("d.json.unreadable-*")});
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(notifications.added[0].body,
              QStringLiteral("Ondral uses its default settings for what it could not read. The file was kept as %1.")
                  .arg(dir.filePath(kept.first())));
}

}  // namespace
