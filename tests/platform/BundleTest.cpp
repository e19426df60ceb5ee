#include "platform/Bundle.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using ondral::platform::Bundle;

namespace {

void write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(Bundle, AnInstalledExecutableRunsFromTheFolderThatHoldsItsInformation)
{
    QTemporaryDir prefix;
    const QString folder = prefix.filePath("lib/Ondral");
    write(folder + "/bin/ondral", "#!");
    write(folder + "/Info.json", R"({"CFBundleIdentifier": "com.tessaro.Ondral", "SUPABASE_URL": "http://127.0.0.1:1"})");
    QDir().mkpath(prefix.filePath("bin"));
    ASSERT_TRUE(QFile::link("../lib/Ondral/bin/ondral", prefix.filePath("bin/ondral")));

    const QString canonical = QDir(folder).canonicalPath();
    EXPECT_EQ(Bundle::applicationFolder(folder + "/bin/ondral"), canonical);
    // Started through the command on the PATH: the link is followed.
    EXPECT_EQ(Bundle::applicationFolder(prefix.filePath("bin/ondral")), canonical);
    EXPECT_EQ(Bundle::fromFolder(folder).infoValue("SUPABASE_URL"), "http://127.0.0.1:1");

    // A build tree has no information file beside the executable's folder.
    write(prefix.filePath("build/src/app/ondral"), "#!");
    EXPECT_EQ(Bundle::applicationFolder(prefix.filePath("build/src/app/ondral")), std::nullopt);
    EXPECT_EQ(Bundle::applicationFolder(prefix.filePath("missing/bin/ondral")), std::nullopt);
    // The test itself runs from the build tree.
    EXPECT_EQ(Bundle::mainFolder(), std::nullopt);
    EXPECT_EQ(Bundle::main().identifier(), "com.tessaro.Ondral");
}

TEST(Bundle, AnUnreadableInformationFileGivesNoInformation)
{
    QTemporaryDir folder;
    write(folder.filePath("Info.json"), "not json");
    EXPECT_TRUE(Bundle::fromFolder(folder.path()).info().isEmpty());
    EXPECT_TRUE(Bundle::fromFolder(folder.filePath("nowhere")).info().isEmpty());
}

}  // namespace
