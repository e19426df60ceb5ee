/*
 * Checks how the bundle finds the folder that holds an installed executable's information file,
 * reads that file, and accepts its identifier. A temporary prefix holds an installed tree, with a
 * symbolic link for the command on the PATH, and a build tree with no information file. fromFolder
 * gives empty information plus a reason when the file is missing or malformed, and the identifier
 * check admits only dot-separated names within a length limit.
 */
#include "platform/Bundle.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using ondral::platform::Bundle;

namespace {

// Creates the parent folders first. An ASSERT in a void helper returns only from the helper, not
// from the test.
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
    // A relative link target is resolved from the link's own folder, bin/, so
    // ../lib/Ondral/bin/ondral reaches the real executable.
    ASSERT_TRUE(QFile::link("../lib/Ondral/bin/ondral", prefix.filePath("bin/ondral")));

    // canonicalPath resolves links in the temporary path itself, so both lookups compare against
    // the same spelling.
    const QString canonical = QDir(folder).canonicalPath();
    EXPECT_EQ(Bundle::applicationFolder(folder + "/bin/ondral"), canonical);
    // Started through the command on the PATH: the link is followed.
    EXPECT_EQ(Bundle::applicationFolder(prefix.filePath("bin/ondral")), canonical);
    EXPECT_EQ(Bundle::fromFolder(folder).infoValue("SUPABASE_URL"), "http://127.0.0.1:1");

    // A build tree has no information file beside the executable's folder.
    write(prefix.filePath("build/src/app/ondral"), "#!");
    // Neither a build tree nor a path that does not exist gives a folder.
    EXPECT_EQ(Bundle::applicationFolder(prefix.filePath("build/src/app/ondral")), std::nullopt);
    EXPECT_EQ(Bundle::applicationFolder(prefix.filePath("missing/bin/ondral")), std::nullopt);
    // The test itself runs from the build tree.
    EXPECT_EQ(Bundle::mainFolder(), std::nullopt);
    EXPECT_EQ(Bundle::main().identifier(), "com.tessaro.Ondral");
}

TEST(Bundle, AnUnreadableInformationFileGivesNoInformationAndSaysWhy)
{
    QTemporaryDir folder;
    const struct {
        std::optional<QByteArray> file;  // none: there is no file
        std::optional<QString> problem;
    } cases[] = {
        {std::nullopt, "cannot be read"},
        {"", "is empty"},
        {" \n\t", "is empty"},
        {"not json", "is not valid JSON ("},
        {R"({"SUPABASE_URL": )", "is not valid JSON ("},
        {"[1, 2]", "holds no JSON object"},
        {R"({"SUPABASE_URL": "https://project.example.com"})", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.value_or("(none)").toStdString());
        // The previous case's file is removed first, so the case with no file really has none.
        QFile::remove(folder.filePath("Info.json"));
        if (c.file)
            write(folder.filePath("Info.json"), *c.file);
        const Bundle bundle = Bundle::fromFolder(folder.path());
        EXPECT_EQ(bundle.source(), QDir(folder.path()).filePath("Info.json"));
        // Information is empty exactly when a problem is reported, and the problem text only has
        // to start with the expected words, since the JSON parser's detail follows them.
        EXPECT_EQ(bundle.info().isEmpty(), c.problem.has_value());
        ASSERT_EQ(bundle.problem().has_value(), c.problem.has_value());
        if (c.problem) {
            EXPECT_TRUE(bundle.problem()->startsWith(*c.problem)) << bundle.problem()->toStdString();
        }
    }
}

// The identifier names the settings file and other files: only a reverse-DNS
// name is used, so none can lead out of their folders.
TEST(Bundle, OnlyAReverseDnsIdentifierIsUsed)
{
    // 200 characters are accepted and 201 are not; a single name without dots is accepted; a
    // non-string value gives no identifier.
    const struct {
        QVariant value;
        bool used;
    } cases[] = {
        {"com.tessaro.Ondral", true},
        {"org.example.my-app2", true},
        {"Ondral", true},
        {"../../evil/id", false},
        {"com/tessaro", false},
        {".com.tessaro", false},
        {"com..tessaro", false},
        {"com.tessaro.", false},
        {"..", false},
        {"com.tessaro Ondral", false},
        {"com.tessaro.Ondral\n", false},
        {QString::fromUtf8("com.t\u00e9ssaro"), false},
        {"com.tessaro\\x", false},
        {"", false},
        {42, false},
        {QString(201, u'a'), false},
        {QString(200, u'a'), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.toString().left(40).toStdString());
        const Bundle bundle({{"CFBundleIdentifier", c.value}});
        EXPECT_EQ(bundle.identifier(), c.used ? std::optional(c.value.toString()) : std::nullopt);
    }
}

}  // namespace
