/*
 * Tests XdgAutostartLoginItems. The class writes a .desktop file named after the given identifier
 * into an autostart folder, removes it again, and derives status() from that file. Each test
 * points it at a QTemporaryDir, so the user's real autostart folder is never touched.
 */
#include "platform/linux/XdgAutostartLoginItems.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using ondral::platform::LoginItems;
using ondral::platform::XdgAutostartLoginItems;

TEST(XdgAutostartLoginItems, RegisterWritesTheEntryAndUnregisterRemovesIt)
{
    QTemporaryDir home;
    // registerItem has to create the folder itself.
    const QString dir = home.filePath(QStringLiteral("autostart"));  // does not exist yet
    XdgAutostartLoginItems items(dir, QStringLiteral("com.tessaro.Ondral"), QStringLiteral("/opt/On dral/ondral"));
    EXPECT_EQ(items.status(), LoginItems::Status::NotRegistered);

    items.registerItem();
    EXPECT_EQ(items.status(), LoginItems::Status::Enabled);
    QFile entry(dir + QStringLiteral("/com.tessaro.Ondral.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("[Desktop Entry]\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nType=Application\n")));
    // The executable path contains a space, so Exec must quote it.
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=\"/opt/On dral/ondral\"\n")));

    items.unregisterItem();
    EXPECT_EQ(items.status(), LoginItems::Status::NotRegistered);
    // Unregistering twice must not throw.
    EXPECT_NO_THROW(items.unregisterItem());  // nothing to remove is not an error
}

TEST(XdgAutostartLoginItems, ExecQuotesReservedCharacters)
{
    const QString text = QString::fromUtf8(XdgAutostartLoginItems::desktopEntry(QStringLiteral("/a\"b$c\\d%e")));
    // `"` `$` `\` take a backslash inside quotes, then every backslash is doubled; `%` is doubled.
    EXPECT_TRUE(text.contains(QStringLiteral("Exec=\"/a\\\\\"b\\\\$c\\\\\\\\d%%e\"\n"))) << text.toStdString();
}

TEST(XdgAutostartLoginItems, HiddenOrDisabledEntriesAreNotEnabled)
{
    QTemporaryDir dir;
    XdgAutostartLoginItems items(dir.path(), QStringLiteral("app"), QStringLiteral("/bin/app"));
    // The file is rewritten on each pass. An entry that exists but carries either line still
    // reports NotRegistered.
    for (const char* line : {"Hidden=true", "X-GNOME-Autostart-enabled=false"}) {
        QFile file(items.entryPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("[Desktop Entry]\nType=Application\nExec=app\n") + line + "\n");
        file.close();
        EXPECT_EQ(items.status(), LoginItems::Status::NotRegistered) << line;
    }
}

TEST(XdgAutostartLoginItems, AFolderThatCannotBeCreatedIsAnError)
{
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A regular file sits where a parent folder would have to be, so the folder cannot be made.
    // registerItem throws and leaves the status unchanged.
    XdgAutostartLoginItems items(dir.filePath(QStringLiteral("file/autostart")), QStringLiteral("app"), QStringLiteral("/bin/app"));
    EXPECT_THROW(items.registerItem(), LoginItems::Error);
    EXPECT_EQ(items.status(), LoginItems::Status::NotRegistered);
}
