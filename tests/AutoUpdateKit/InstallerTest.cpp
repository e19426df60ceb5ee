#include "AutoUpdateKit/ApplicationFolder.h"
#include "AutoUpdateKit/UpdateError.h"
#include "AutoUpdateKit/UpdateInstaller.h"

#include "Fixtures.h"
#include "support/FutureResults.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

using namespace AutoUpdateKit;
using namespace std::chrono_literals;
using ondral::test::failureAs;
using ondral::test::succeeded;
using ondral::test::update::SigningKey;
using ondral::test::update::ZipEntry;
using ondral::test::update::applicationEntries;
using ondral::test::update::installedVersion;
using ondral::test::update::makeApplicationFolder;
using ondral::test::update::manifestFor;
using ondral::test::update::writeZip;

namespace {

// An installed application "1.0" at <root>/prefix/lib/Ondral and the means to
// install packages over it, with the relaunch and the quit recorded.
class InstallerTest : public ::testing::Test {
protected:
    void SetUp() override { makeApplicationFolder(app(), "1.0"); }

    QString lib() const { return root_.filePath("prefix/lib"); }
    QString app() const { return lib() + "/Ondral"; }
    QString backup() const { return lib() + "/.Ondral.backup"; }
    QStringList libEntries() const { return QDir(lib()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); }

    // Writes a package and a manifest that matches it.
    std::pair<UpdateManifest, QString> package(const QList<ZipEntry>& entries, const QString& name = "2.0-42.zip")
    {
        QDir().mkpath(root_.filePath("downloads"));
        const QString path = root_.filePath("downloads/" + name);
        EXPECT_TRUE(writeZip(path, entries));
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return {manifestFor("2.0", 42, QUrl("https://updates.example.invalid/Ondral.zip"), file.readAll()), path};
    }
    std::pair<UpdateManifest, QString> goodPackage() { return package(applicationEntries("Ondral", "2.0")); }

    UpdateInstaller::Options options()
    {
        UpdateInstaller::Options o;
        o.applicationFolder = app();
        o.startDetached = [this](const QString& program, const QStringList& arguments) {
            std::lock_guard lock(mutex_);
            launches_.append(QStringList{program} + arguments);
            return launchSucceeds_.load();
        };
        o.requestQuit = [this] { ++quitRequests_; };
        return o;
    }

    std::optional<UpdateError> failureOf(const std::pair<UpdateManifest, QString>& p, UpdateInstaller::Options o)
    {
        return failureAs<UpdateError>(UpdateInstaller(std::move(o)).install(p.first, p.second));
    }
    std::optional<UpdateError> failureOf(const std::pair<UpdateManifest, QString>& p) { return failureOf(p, options()); }

    // The installed folder is the previous one, whole, and nothing else is left beside it.
    void expectPreviousApplicationInPlace(const char* what)
    {
        EXPECT_EQ(installedVersion(app()), "1.0") << what;
        EXPECT_TRUE(isValidApplicationFolder(app())) << what;
        EXPECT_EQ(libEntries(), QStringList{"Ondral"}) << what;
        EXPECT_EQ(quitRequests_, 0) << what;
    }

    QTemporaryDir root_;
    std::mutex mutex_;
    QList<QStringList> launches_;
    std::atomic<bool> launchSucceeds_ = true;
    std::atomic<int> quitRequests_ = 0;
};

QString underlyingDescription(const UpdateError& error)
{
    return describe(error.underlying());
}

TEST_F(InstallerTest, ReplacesTheFolderRelaunchesAndQuits)
{
    const auto p = goodPackage();
    ASSERT_TRUE(succeeded(UpdateInstaller(options()).install(p.first, p.second)));

    EXPECT_EQ(installedVersion(app()), "2.0");
    EXPECT_TRUE(isValidApplicationFolder(app()));
    EXPECT_EQ(libEntries(), QStringList{"Ondral"}) << "no backup and no extraction folder left";
    EXPECT_TRUE(QFileInfo::exists(p.second)) << "the package is kept";
    ASSERT_EQ(launches_.size(), 1);
    const auto [program, arguments] = UpdateInstaller::relaunchCommand(app() + "/bin/ondral", 2);
    EXPECT_EQ(launches_.front(), QStringList{program} + arguments);
    EXPECT_EQ(arguments.last(), app() + "/bin/ondral");
    EXPECT_EQ(quitRequests_, 1);
}

TEST_F(InstallerTest, ChecksBeforeTheFolderIsTouchedLeaveItAsItWas)
{
    const SigningKey key;
    struct Case {
        const char* name;
        std::function<std::optional<UpdateError>()> install;
        UpdateError::Code code;
        const char* underlying;  // the carried error's description, when there is one
    };
    const std::vector<Case> cases{
        {"digest differs",
         [&] {
             auto p = goodPackage();
             p.first.sha256 = p.first.sha256.toUpper();
             return failureOf(p);
         },
         UpdateError::Code::checksumMismatch, nullptr},
        {"signature of another key",
         [&] {
             auto p = goodPackage();
             p.first.signature = SigningKey().sign("x");
             auto o = options();
             o.publicKey = key.publicKeyPem();
             return failureOf(p, o);
         },
         UpdateError::Code::invalidSignature, nullptr},
        {"not a zip archive",
         [&] {
             QDir().mkpath(root_.filePath("downloads"));
             QFile file(root_.filePath("downloads/broken.zip"));
             file.open(QIODevice::WriteOnly);
             file.write("PK but nothing else");
             file.close();
             return failureOf({manifestFor("2.0", 42, QUrl("https://u.example.invalid/a.zip"), "PK but nothing else"),
                               file.fileName()});
         },
         UpdateError::Code::installationFailed, "Failed to extract zip archive"},
        {"no folder at the top", [&] { return failureOf(package({ZipEntry::file("Info.json", "{}")})); },
         UpdateError::Code::invalidManifest, nullptr},
        {"two folders at the top",
         [&] { return failureOf(package(applicationEntries("Ondral", "2.0") + applicationEntries("Other", "3.0"))); },
         UpdateError::Code::invalidManifest, nullptr},
        {"application one folder deeper",
         [&] { return failureOf(package(applicationEntries("Ondral/Ondral", "2.0"))); },
         UpdateError::Code::installationFailed, "Failed to verify installed app"},
        {"no executable",
         [&] {
             auto entries = applicationEntries("Ondral", "2.0");
             entries.removeIf([](const ZipEntry& e) { return e.name.endsWith("/bin/ondral"); });
             return failureOf(package(entries));
         },
         UpdateError::Code::installationFailed, "Failed to verify installed app"},
        {"executable bit missing",
         [&] {
             auto entries = applicationEntries("Ondral", "2.0");
             for (ZipEntry& e : entries)
                 e.mode = 0644;
             return failureOf(package(entries));
         },
         UpdateError::Code::installationFailed, "Failed to verify installed app"},
        {"link to a system file",
         [&] {
             return failureOf(package(applicationEntries("Ondral", "2.0") +
                                      QList{ZipEntry::link("Ondral/share/passwd", "../../../../../../../etc/passwd")}));
         },
         UpdateError::Code::installationFailed, "link that points outside"},
        {"absolute link",
         [&] { return failureOf(package(applicationEntries("Ondral", "2.0") + QList{ZipEntry::link("Ondral/etc", "/etc")})); },
         UpdateError::Code::installationFailed, "link that points outside"},
        {"link out through another link",
         [&] {
             return failureOf(package(applicationEntries("Ondral", "2.0") +
                                      QList{ZipEntry::link("Ondral/share/up", ".."), ZipEntry::link("Ondral/share/out", "up/../x")}));
         },
         UpdateError::Code::installationFailed, "link that points outside"},
        {"disk image",
         [&] { return failureOf(package(applicationEntries("Ondral", "2.0"), "2.0-42.dmg")); },
         UpdateError::Code::installationFailed, "Disk images cannot be installed"},
        {"unknown package type",
         [&] { return failureOf(package(applicationEntries("Ondral", "2.0"), "2.0-42.update")); },
         UpdateError::Code::invalidManifest, nullptr},
        {"package missing",
         [&] {
             auto p = goodPackage();
             QFile::remove(p.second);
             return failureOf(p);
         },
         UpdateError::Code::applicationNotFound, nullptr},
        {"no installed folder",
         [&] {
             auto o = options();
             o.applicationFolder = root_.filePath("nowhere/Ondral");
             return failureOf(goodPackage(), o);
         },
         UpdateError::Code::applicationNotFound, nullptr},
        {"running from a build tree",
         [&] {
             auto o = options();
             o.applicationFolder.reset();
             return failureOf(goodPackage(), o);
         },
         UpdateError::Code::applicationNotFound, nullptr},
    };
    for (const Case& c : cases) {
        const auto error = c.install();
        ASSERT_TRUE(error) << c.name;
        EXPECT_EQ(error->code(), c.code) << c.name << ": " << error->what();
        if (c.underlying) {
            EXPECT_TRUE(underlyingDescription(*error).contains(c.underlying)) << c.name << ": " << error->what();
        }
        expectPreviousApplicationInPlace(c.name);
        EXPECT_TRUE(launches_.isEmpty()) << c.name;
    }
}

TEST_F(InstallerTest, UnzipExitStatusIsTheErrorCode)
{
    const auto error = failureOf({manifestFor("2.0", 42, QUrl("https://u.example.invalid/a.zip"), QByteArray()),
                                  [&] {
                                      QFile file(root_.filePath("empty.zip"));
                                      file.open(QIODevice::WriteOnly);
                                      return file.fileName();
                                  }()});
    ASSERT_TRUE(error);
    try {
        std::rethrow_exception(error->underlying());
    } catch (const StepError& e) {
        EXPECT_EQ(e.domain(), "AutoUpdateKit");
        EXPECT_EQ(e.code(), 9) << "unzip: not a zip archive";
        EXPECT_EQ(e.description(), "Failed to extract zip archive");
    } catch (...) {
        ADD_FAILURE() << error->what();
    }
}

TEST_F(InstallerTest, LinksThatStayInsideAreKept)
{
    const auto p = package(applicationEntries("Ondral", "2.0") +
                           QList{ZipEntry::link("Ondral/bin/ondral-alias", "ondral"),
                                 ZipEntry::link("Ondral/share/bin", "../bin")});
    ASSERT_TRUE(succeeded(UpdateInstaller(options()).install(p.first, p.second)));
    EXPECT_EQ(QFileInfo(app() + "/bin/ondral-alias").symLinkTarget(), app() + "/bin/ondral");
}

TEST_F(InstallerTest, FreeSpaceOfThreeTimesThePackageIsEnough)
{
    const auto p = goodPackage();
    const qint64 required = 3 * QFileInfo(p.second).size();
    QString probed;
    auto o = options();
    o.freeSpace = [&](const QString& path) {
        probed = path;
        return std::optional<qint64>(required - 1);
    };
    const auto error = failureOf(p, o);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), UpdateError::Code::diskSpaceInsufficient);
    EXPECT_EQ(error->requiredBytes(), required);
    EXPECT_EQ(error->availableBytes(), required - 1);
    EXPECT_EQ(probed, lib()) << "the volume that is written";
    expectPreviousApplicationInPlace("one byte short");

    o.freeSpace = [&](const QString&) { return std::optional<qint64>(required); };
    EXPECT_TRUE(succeeded(UpdateInstaller(o).install(p.first, p.second)));
    EXPECT_EQ(installedVersion(app()), "2.0");
}

TEST_F(InstallerTest, AFailedMoveIntoPlacePutsThePreviousFolderBack)
{
    auto o = options();
    int renames = 0;
    o.rename = [&](const QString& from, const QString& to) {
        return ++renames == 2 ? QStringLiteral("No space left on device") : renamePath(from, to);
    };
    const auto error = failureOf(goodPackage(), o);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), UpdateError::Code::installationFailed);
    EXPECT_TRUE(underlyingDescription(*error).contains("No space left on device"));
    EXPECT_EQ(renames, 3);
    expectPreviousApplicationInPlace("after the restore");
}

TEST_F(InstallerTest, WhenThePreviousFolderCannotComeBackItIsKeptAside)
{
    auto o = options();
    int renames = 0;
    o.rename = [&](const QString& from, const QString& to) {
        return ++renames >= 2 ? QStringLiteral("Read-only file system") : renamePath(from, to);
    };
    const auto error = failureOf(goodPackage(), o);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), UpdateError::Code::installationFailed);
    EXPECT_TRUE(underlyingDescription(*error).contains(backup()));
    EXPECT_EQ(installedVersion(backup()), "1.0") << "nothing is deleted";
}

TEST_F(InstallerTest, AFailedMoveAsideChangesNothing)
{
    auto o = options();
    o.rename = [](const QString&, const QString&) { return QStringLiteral("Permission denied"); };
    const auto error = failureOf(goodPackage(), o);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), UpdateError::Code::installationFailed);
    expectPreviousApplicationInPlace("move aside refused");
}

TEST_F(InstallerTest, AFailedRelaunchKeepsTheNewFolderAndTheBackup)
{
    launchSucceeds_ = false;
    const auto error = failureOf(goodPackage());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), UpdateError::Code::installationFailed);
    EXPECT_EQ(underlyingDescription(*error), "Failed to relaunch the application");
    EXPECT_EQ(installedVersion(app()), "2.0");
    EXPECT_TRUE(isValidApplicationFolder(app()));
    EXPECT_EQ(installedVersion(backup()), "1.0");
    EXPECT_EQ(quitRequests_, 0);

    // The next installation clears the old backup away.
    launchSucceeds_ = true;
    auto next = package(applicationEntries("Ondral", "3.0"), "3.0-43.zip");
    ASSERT_TRUE(succeeded(UpdateInstaller(options()).install(next.first, next.second)));
    EXPECT_EQ(installedVersion(app()), "3.0");
    EXPECT_EQ(libEntries(), QStringList{"Ondral"});
}

TEST_F(InstallerTest, LeftoversOfEarlierInstallationsAreNeverInstalled)
{
    makeApplicationFolder(lib() + "/.Ondral.install-AbCdEf/Ondral", "6.6");
    makeApplicationFolder(lib() + "/.Ondral.tmp", "7.7");

    const auto empty = failureOf(package({ZipEntry::folder("Empty/")}));
    ASSERT_TRUE(empty);
    EXPECT_EQ(installedVersion(app()), "1.0");

    const auto p = goodPackage();
    ASSERT_TRUE(succeeded(UpdateInstaller(options()).install(p.first, p.second)));
    EXPECT_EQ(installedVersion(app()), "2.0");
}

TEST_F(InstallerTest, CancellingBeforeTheSwapLeavesTheFolderAlone)
{
    const auto p = goodPackage();
    auto install = UpdateInstaller(options()).install(p.first, p.second);
    install.cancel();
    ASSERT_TRUE(ondral::test::waitFor(install));
    install.waitForFinished();
    EXPECT_TRUE(install.isCanceled());
    // The worker may still be unpacking; it stops before the swap.
    QThreadPool::globalInstance()->waitForDone();
    expectPreviousApplicationInPlace("cancelled");
}

// A real relaunch: the path travels as an argument, so quotes, a command
// substitution and a back-tick in it are only characters.
TEST_F(InstallerTest, TheRelaunchStartsTheNewExecutableWhateverItsPath)
{
    const QString odd = root_.filePath("we\"ird $(touch pwned) `touch pwned2` dir/lib");
    const QString folder = odd + "/Ondral";
    makeApplicationFolder(folder, "1.0");
    const QString marker = root_.filePath("relaunched");
    qputenv("AUTOUPDATEKIT_TEST_MARKER", QFile::encodeName(marker));
    const auto p = package(applicationEntries("Ondral", "2.0", "#!/bin/sh\nprintf '%s' \"$0\" > \"$AUTOUPDATEKIT_TEST_MARKER\"\n"));

    UpdateInstaller::Options o = options();
    o.applicationFolder = folder;
    o.startDetached = &startDetachedProcess;
    o.relaunchDelay = 0;
    const bool installed = succeeded(UpdateInstaller(o).install(p.first, p.second));
    qunsetenv("AUTOUPDATEKIT_TEST_MARKER");
    ASSERT_TRUE(installed);

    ASSERT_TRUE(ondral::test::waitUntil([&] { return QFileInfo(marker).size() > 0; }, 5s));
    QFile file(marker);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), folder + "/bin/ondral");
    EXPECT_FALSE(QFileInfo::exists("pwned"));
    EXPECT_FALSE(QFileInfo::exists("pwned2"));
    EXPECT_FALSE(QFileInfo::exists(root_.filePath("pwned")));
}

}  // namespace
