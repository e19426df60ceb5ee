/*
 * Tests UpdateInstaller and readZipListing against real zip packages built by the fixtures. Each
 * test starts from a version 1.0 folder in a fresh temporary directory and writes a package whose
 * manifest matches its bytes. It runs install with Options whose relaunch and quit callbacks only
 * record what they are asked. Failure tests change one thing at a time, such as the manifest, the
 * archive, the rename, the free-space probe or the launch. They then check the error code and its
 * carried description, that 1.0 is still installed, and that nothing but Ondral remains in the lib
 * folder. The last test launches a real process to follow the new executable's path.
 */
#include "AutoUpdateKit/ApplicationFolder.h"
#include "AutoUpdateKit/UpdateError.h"
#include "AutoUpdateKit/UpdateInstaller.h"
#include "AutoUpdateKit/ZipListing.h"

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
    // Runs before each test, so every test and every case loop begins from the same installed 1.0
    // folder in root_.
    void SetUp() override { makeApplicationFolder(app(), "1.0"); }

    QString lib() const { return root_.filePath("prefix/lib"); }
    QString app() const { return lib() + "/Ondral"; }
    QString backup() const { return lib() + "/.Ondral.backup"; }
    // Hidden entries are listed so that a leftover .Ondral.backup or a dot-named extraction folder
    // shows up.
    QStringList libEntries() const { return QDir(lib()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); }

    // Writes a package and a manifest that matches it.
    std::pair<UpdateManifest, QString> package(const QList<ZipEntry>& entries, const QString& name = "2.0-42.zip")
    {
        QDir().mkpath(root_.filePath("downloads"));
        const QString path = root_.filePath("downloads/" + name);
        // EXPECT rather than ASSERT because ASSERT may only return from void functions; a failed
        // write still yields a manifest, built from whatever bytes are on disk.
        EXPECT_TRUE(writeZip(path, entries));
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        // The digest and size come from the bytes read back from disk, so the manifest matches the
        // package unless a test changes one of them afterwards.
        return {manifestFor("2.0", 42, QUrl("https://updates.example.invalid/Ondral.zip"), file.readAll()), path};
    }
    std::pair<UpdateManifest, QString> goodPackage() { return package(applicationEntries("Ondral", "2.0")); }

    UpdateInstaller::Options options()
    {
        UpdateInstaller::Options o;
        o.applicationFolder = app();
        // Records each launch as the program followed by its arguments, under mutex_. It reports
        // success according to launchSucceeds_, which a test can switch off.
        o.startDetached = [this](const QString& program, const QStringList& arguments) {
            std::lock_guard lock(mutex_);
            launches_.append(QStringList{program} + arguments);
            return launchSucceeds_.load();
        };
        // Counts quit requests; the successful install in the first test expects exactly one.
        o.requestQuit = [this] { ++quitRequests_; };
        return o;
    }

    std::optional<UpdateError> failureOf(const std::pair<UpdateManifest, QString>& p, UpdateInstaller::Options o)
    {
        // Each call builds a new UpdateInstaller from the options and gives the result of install
        // to failureAs, which yields the UpdateError carried.
        return failureAs<UpdateError>(UpdateInstaller(std::move(o)).install(p.first, p.second));
    }
    std::optional<UpdateError> failureOf(const std::pair<UpdateManifest, QString>& p) { return failureOf(p, options()); }

    // The installed folder is the previous one, whole, and nothing else is left beside it.
    void expectPreviousApplicationInPlace(const char* what)
    {
        EXPECT_EQ(installedVersion(app()), "1.0") << what;
        EXPECT_TRUE(isValidApplicationFolder(app())) << what;
        // A lib folder holding only Ondral means neither a backup nor an extraction folder was
        // left behind.
        EXPECT_EQ(libEntries(), QStringList{"Ondral"}) << what;
        EXPECT_EQ(quitRequests_, 0) << what;
    }

    QTemporaryDir root_;
    std::mutex mutex_;
    QList<QStringList> launches_;
    // True by default, so launches succeed unless a test says otherwise.
    std::atomic<bool> launchSucceeds_ = true;
    std::atomic<int> quitRequests_ = 0;
};

QString underlyingDescription(const UpdateError& error)
{
    // underlying() is the carried exception; describe turns it into the text the tests search.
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
    // Computed with the installer's own static function, so the test checks that this same command
    // reached startDetached and that it ends with the new executable.
    const auto [program, arguments] = UpdateInstaller::relaunchCommand(app() + "/bin/ondral", 2);
    EXPECT_EQ(launches_.front(), QStringList{program} + arguments);
    EXPECT_EQ(arguments.last(), app() + "/bin/ondral");
    EXPECT_EQ(quitRequests_, 1);
}

TEST_F(InstallerTest, ChecksBeforeTheFolderIsTouchedLeaveItAsItWas)
{
    // Its public key is what the installer trusts in the signature case; the signature there comes
    // from a different, throwaway key over other data.
    const SigningKey key;
    struct Case {
        const char* name;
        std::function<std::optional<UpdateError>()> install;
        UpdateError::Code code;
        const char* underlying;  // the carried error's description, when there is one
    };
    // Cases run in order against one fixture; each rewrites downloads/2.0-42.zip through
    // package(), and every case must leave 1.0 intact for the next. "No folder at the top" has
    // only Info.json at the root, and "two folders" has Ondral and Other. "One folder deeper"
    // nests the application under Ondral/Ondral, so the single top folder is not itself an
    // application. The disk image and unknown type cases pack a good folder under another file
    // name.
    const std::vector<Case> cases{
        {"digest differs",
         [&] {
             auto p = goodPackage();
             // The hex letters a to f become upper case, so the stated digest no longer equals the
             // computed lower-case one.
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
             // The manifest is built from the same broken bytes, so size and digest pass and only
             // extraction fails.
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
             // Drops bin/ondral alone; the folder entries and other files stay.
             entries.removeIf([](const ZipEntry& e) { return e.name.endsWith("/bin/ondral"); });
             return failureOf(package(entries));
         },
         UpdateError::Code::installationFailed, "Failed to verify installed app"},
        {"executable bit missing",
         [&] {
             auto entries = applicationEntries("Ondral", "2.0");
             // Every entry, the executable included, gets 0644; folder entries ignore it, as
             // zipBytes gives them their own mode.
             for (ZipEntry& e : entries)
                 e.mode = 0644;
             return failureOf(package(entries));
         },
         UpdateError::Code::installationFailed, "Failed to verify installed app"},
        {"link to a system file",
         [&] {
             // The target climbs more levels than lie between the link and the filesystem root, so
             // it resolves to the system file.
             return failureOf(package(applicationEntries("Ondral", "2.0") +
                                      QList{ZipEntry::link("Ondral/share/passwd", "../../../../../../../etc/passwd")}));
         },
         UpdateError::Code::installationFailed, "link that points outside"},
        {"absolute link",
         [&] { return failureOf(package(applicationEntries("Ondral", "2.0") + QList{ZipEntry::link("Ondral/etc", "/etc")})); },
         UpdateError::Code::installationFailed, "link that points outside"},
        {"link out through another link",
         [&] {
             // Read as text, up/../x stays inside share. But up itself resolves to the Ondral
             // folder, so out resolves to an x beside Ondral, outside the application.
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
             // Removed after the manifest was made from it, so only the missing file is left to
             // report.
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
             // With no application folder set the installer refuses, reported with the same code
             // as a missing folder.
             o.applicationFolder.reset();
             return failureOf(goodPackage(), o);
         },
         UpdateError::Code::applicationNotFound, nullptr},
    };
    for (const Case& c : cases) {
        const auto error = c.install();
        // ASSERT stops at the first case that unexpectedly succeeds, since such a case would have
        // replaced the 1.0 folder the later ones start from.
        ASSERT_TRUE(error) << c.name;
        EXPECT_EQ(error->code(), c.code) << c.name << ": " << error->what();
        if (c.underlying) {
            EXPECT_TRUE(underlyingDescription(*error).contains(c.underlying)) << c.name << ": " << error->what();
        }
        expectPreviousApplicationInPlace(c.name);
        // launches_ is never cleared, so this checks that no case so far reached a relaunch.
        EXPECT_TRUE(launches_.isEmpty()) << c.name;
    }
}

TEST_F(InstallerTest, UnzipExitStatusIsTheErrorCode)
{
    // An archive this installer accepts, and an unzip that fails as on a damaged one.
    const QString unzip = root_.filePath("unzip");
    QFile script(unzip);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nexit 9\n");
    script.close();
    // Without execute permission the script could not run as unzipProgram.
    script.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    auto o = options();
    // Only unzip is swapped; the archive is good, so the listing checks pass and the failure comes
    // from the exit status.
    o.unzipProgram = unzip;
    const auto error = failureOf(goodPackage(), o);
    ASSERT_TRUE(error);
    try {
        // Rethrowing reaches the concrete StepError inside the carried exception_ptr; any other
        // type fails the test in the second catch.
        std::rethrow_exception(error->underlying());
    } catch (const StepError& e) {
        EXPECT_EQ(e.domain(), "AutoUpdateKit");
        EXPECT_EQ(e.code(), 9) << "unzip: not a zip archive";
        EXPECT_EQ(e.description(), "Failed to extract zip archive");
    } catch (...) {
        ADD_FAILURE() << error->what();
    }
}

// Whatever the entries of an archive name, unpacking writes only inside the
// private folder and only what the listing states; an archive that would do
// otherwise is refused before unzip runs, or right after, before anything is installed.
TEST_F(InstallerTest, ArchivesThatWouldUnpackOutsideOrUnlikeTheirListingAreRefused)
{
    struct Case {
        const char* name;
        QList<ZipEntry> extra;  // beside a good application folder
        const char* reason;
    };
    // The good application folder is always present, so each case fails through its extra entry
    // alone. "Name given twice" repeats version.txt, and "named pipe" uses mode 010644, whose type
    // bits mark a FIFO. "Entry below a link" points share/out at root_ and then puts a file
    // beneath it.
    const std::vector<Case> cases{
        {"parent at the top", {ZipEntry::file("../evil", "x")}, "leads outside"},
        {"parent inside", {ZipEntry::file("Ondral/share/../../../evil", "x")}, "leads outside"},
        {"absolute path", {ZipEntry::file(root_.filePath("evil"), "x")}, "absolute path"},
        {"dot component", {ZipEntry::file("Ondral/./share/evil", "x")}, "leads outside"},
        {"empty component", {ZipEntry::file("Ondral//share/evil", "x")}, "leads outside"},
        {"backslashes", {ZipEntry::file("Ondral\\..\\..\\evil", "x")}, "backslash"},
        {"control character", {ZipEntry::file("Ondral/share/ev\nil", "x")}, "control character"},
        {"entry below a link",
         {ZipEntry::link("Ondral/share/out", root_.path()), ZipEntry::file("Ondral/share/out/evil", "x")},
         "below a file or link"},
        {"entry below a file", {ZipEntry::file("Ondral/share/version.txt/evil", "x")}, "below a file or link"},
        {"name given twice", {ZipEntry::file("Ondral/share/version.txt", "6.6")}, "appears twice"},
        {"named pipe", {ZipEntry::file("Ondral/share/pipe", {}, 010644)}, "special file"},
        {"more data than stated",
         {[] {
             // One mebibyte of data whose headers claim 10 bytes, so unzip would write far more
             // than the listing promised.
             ZipEntry big = ZipEntry::file("Ondral/share/big", QByteArray(1 << 20, 'A'));
             big.statedSize = 10;
             return big;
         }()},
         "more than the"},
    };
    for (const Case& c : cases) {
        const auto error = failureOf(package(applicationEntries("Ondral", "2.0") + c.extra));
        ASSERT_TRUE(error) << c.name;
        EXPECT_EQ(error->code(), UpdateError::Code::installationFailed) << c.name << ": " << error->what();
        const QString reason = underlyingDescription(*error);
        // Every case is reported as an extraction failure, with its specific reason after this
        // prefix.
        EXPECT_TRUE(reason.startsWith("Failed to extract zip archive: ")) << c.name << ": " << error->what();
        EXPECT_TRUE(reason.contains(c.reason)) << c.name << ": " << error->what();
        expectPreviousApplicationInPlace(c.name);
        // Neither root_ nor the prefix folder may gain an evil file, whether the case was stopped
        // before unzip ran or after.
        EXPECT_FALSE(QFileInfo::exists(root_.filePath("evil"))) << c.name;
        EXPECT_FALSE(QFileInfo::exists(root_.filePath("prefix/evil"))) << c.name;
        EXPECT_TRUE(launches_.isEmpty()) << c.name;
    }
}

TEST_F(InstallerTest, TheUnpackedSizeIsBoundedAndMustFitOnTheVolume)
{
    // 4 MiB of one letter packs into a few kilobytes.
    const auto p = package(applicationEntries("Ondral", "2.0") +
                           QList{ZipEntry::file("Ondral/share/big", QByteArray(4 << 20, 'A'))});
    // Sums the sizes the listing states; the no-space case below expects exactly this total as the
    // requirement.
    qint64 unpacked = 0;
    for (const ZipListingEntry& entry : readZipListing(p.second))
        unpacked += entry.size;

    auto bounded = options();
    // 4 << 20 is 4194304 bytes; the big file alone reaches it and the other files push the total
    // past it, which the message names.
    bounded.maximumUnpackedSize = 4 << 20;
    const auto tooLarge = failureOf(p, bounded);
    ASSERT_TRUE(tooLarge);
    EXPECT_EQ(tooLarge->code(), UpdateError::Code::installationFailed);
    EXPECT_TRUE(underlyingDescription(*tooLarge).contains("more than the 4194304 allowed")) << tooLarge->what();
    expectPreviousApplicationInPlace("beyond the ceiling");

    // Three times the package fits, the unpacked tree does not.
    auto cramped = options();
    // The package is a few kilobytes, so three times its size is far below the unpacked total. The
    // error must then ask for the unpacked total.
    cramped.freeSpace = [size = QFileInfo(p.second).size()](const QString&) { return std::optional<qint64>(3 * size); };
    const auto noSpace = failureOf(p, cramped);
    ASSERT_TRUE(noSpace);
    EXPECT_EQ(noSpace->code(), UpdateError::Code::diskSpaceInsufficient);
    EXPECT_EQ(noSpace->requiredBytes(), unpacked);
    EXPECT_GT(unpacked, 3 * QFileInfo(p.second).size());
    expectPreviousApplicationInPlace("no room to unpack");

    // With neither limit the same package installs and the big file arrives whole.
    ASSERT_TRUE(succeeded(UpdateInstaller(options()).install(p.first, p.second)));
    EXPECT_EQ(QFileInfo(app() + "/share/big").size(), 4 << 20);
}

// The package is read once into the private folder; whatever happens to the
// downloaded file after that, the bytes verified are the bytes installed.
TEST_F(InstallerTest, ThePackageChangingAfterItWasCheckedIsNeverInstalled)
{
    // swapAt picks the first or second free-space probe as the moment the downloaded file is
    // replaced by a 6.6 package.
    for (const int swapAt : {1, 2}) {
        const auto p = goodPackage();
        const QByteArray other = ondral::test::update::zipBytes(applicationEntries("Ondral", "6.6"));
        auto o = options();
        int probes = 0;
        // The probe serves only as a hook: it counts calls, rewrites the package once and returns
        // no figure.
        o.freeSpace = [&](const QString&) {
            if (++probes == swapAt) {
                QFile file(p.second);
                EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                file.write(other);
            }
            return std::optional<qint64>();
        };
        const auto install = UpdateInstaller(o).install(p.first, p.second);
        // Only completion is awaited. Whether install then succeeds or fails, 6.6 must not appear
        // and the folder must stay a valid application.
        ASSERT_TRUE(ondral::test::waitFor(install));
        EXPECT_NE(installedVersion(app()), "6.6") << "swapped at probe " << swapAt;
        EXPECT_TRUE(isValidApplicationFolder(app())) << swapAt;
        // Puts 1.0 back before the next round by rewriting its files in place.
        makeApplicationFolder(app(), "1.0");
    }
}

TEST_F(InstallerTest, TheListingStatesEveryEntryWithItsKindAndSize)
{
    const QString path = root_.filePath("listed.zip");
    ASSERT_TRUE(writeZip(path, {ZipEntry::folder("Ondral/"), ZipEntry::file("Ondral/bin/ondral", "#!/bin/sh\n", 0755),
                                ZipEntry::link("Ondral/bin/alias", "ondral"), ZipEntry::file("Ondral/empty", {})}));
    // Folder names lose their slash. The file's size is the 10 bytes of its text, the link's is
    // the 6 characters of its target and the empty file's is 0.
    const QList<ZipListingEntry> expected{{"Ondral", ZipListingEntry::Kind::folder, 0},
                                          {"Ondral/bin/ondral", ZipListingEntry::Kind::file, 10},
                                          {"Ondral/bin/alias", ZipListingEntry::Kind::link, 6},
                                          {"Ondral/empty", ZipListingEntry::Kind::file, 0}};
    EXPECT_EQ(readZipListing(path), expected);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray archive = file.readAll();
    file.close();
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* reason;
    };
    QByteArray otherLocalName = archive;
    // A local header holds 30 bytes before its name, 4 for the signature and 26 for the fixed
    // fields. Offset 30 is therefore the first letter of the first entry's name, while the central
    // directory keeps the original.
    otherLocalName[30] = 'X';  // the first entry's name in its own header
    QByteArray damagedDirectory = archive;
    // Alters the first central directory signature, so that record cannot be read.
    damagedDirectory[archive.indexOf("PK\x01\x02")] = 'Q';
    // "Cut short" loses the last byte of the end record. "Bytes in front" shifts everything by 2,
    // so the offsets the archive records no longer match where things are.
    const std::vector<Case> cases{
        {"empty", {}, "not a zip archive"},
        {"cut short", archive.left(archive.size() - 1), "not a zip archive"},
        {"bytes in front", "MZ" + archive, "not where its end record places it"},
        {"names disagree", otherLocalName, "disagree"},
        {"damaged directory", damagedDirectory, "damaged"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();
        try {
            readZipListing(path);
            // Reached only if readZipListing returns instead of throwing.
            ADD_FAILURE() << c.name << " was listed";
        } catch (const StepError& e) {
            EXPECT_TRUE(e.description().contains(c.reason)) << c.name << ": " << e.what();
        }
    }
}

TEST_F(InstallerTest, LinksThatStayInsideAreKept)
{
    // Both targets stay inside: ondral-alias names its sibling, and share/bin leads back up to bin
    // within the folder.
    const auto p = package(applicationEntries("Ondral", "2.0") +
                           QList{ZipEntry::link("Ondral/bin/ondral-alias", "ondral"),
                                 ZipEntry::link("Ondral/share/bin", "../bin")});
    ASSERT_TRUE(succeeded(UpdateInstaller(options()).install(p.first, p.second)));
    // symLinkTarget gives the resolved absolute path, so the alias must end at the installed
    // executable.
    EXPECT_EQ(QFileInfo(app() + "/bin/ondral-alias").symLinkTarget(), app() + "/bin/ondral");
}

TEST_F(InstallerTest, FreeSpaceOfThreeTimesThePackageIsEnough)
{
    const auto p = goodPackage();
    // For this small package the requirement is three times its size; the large package above was
    // asked for its unpacked total instead.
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
    // The probe names the lib folder, the one that holds the application and its backup.
    EXPECT_EQ(probed, lib()) << "the volume that is written";
    expectPreviousApplicationInPlace("one byte short");

    // Exactly the requirement is enough.
    o.freeSpace = [&](const QString&) { return std::optional<qint64>(required); };
    EXPECT_TRUE(succeeded(UpdateInstaller(o).install(p.first, p.second)));
    EXPECT_EQ(installedVersion(app()), "2.0");
}

TEST_F(InstallerTest, AFailedMoveIntoPlacePutsThePreviousFolderBack)
{
    auto o = options();
    int renames = 0;
    // The second rename, moving the new folder into place, fails. The first, moving 1.0 aside, and
    // the third, moving it back, go through renamePath.
    o.rename = [&](const QString& from, const QString& to) {
        return ++renames == 2 ? QStringLiteral("No space left on device") : renamePath(from, to);
    };
    const auto error = failureOf(goodPackage(), o);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), UpdateError::Code::installationFailed);
    EXPECT_TRUE(underlyingDescription(*error).contains("No space left on device"));
    // A third rename shows the restore was attempted after the failure.
    EXPECT_EQ(renames, 3);
    expectPreviousApplicationInPlace("after the restore");
}

TEST_F(InstallerTest, WhenThePreviousFolderCannotComeBackItIsKeptAside)
{
    auto o = options();
    int renames = 0;
    o.rename = [&](const QString& from, const QString& to) {
        // From the second rename on every call fails, so the restore fails too and 1.0 stays at
        // the backup path, which the error names.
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
    // The very first rename fails, so the old folder never moved.
    o.rename = [](const QString&, const QString&) { return QStringLiteral("Permission denied"); };
    const auto error = failureOf(goodPackage(), o);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), UpdateError::Code::installationFailed);
    expectPreviousApplicationInPlace("move aside refused");
}

TEST_F(InstallerTest, AFailedRelaunchKeepsTheNewFolderAndTheBackup)
{
    // The launch callback reports failure, so the install fails after the folders were swapped.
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
    // The backup left by the failed relaunch is gone after this success.
    EXPECT_EQ(libEntries(), QStringList{"Ondral"});
}

TEST_F(InstallerTest, LeftoversOfEarlierInstallationsAreNeverInstalled)
{
    // Folders named like leftovers of earlier installations, holding versions 6.6 and 7.7.
    makeApplicationFolder(lib() + "/.Ondral.install-AbCdEf/Ondral", "6.6");
    makeApplicationFolder(lib() + "/.Ondral.tmp", "7.7");

    // A package whose only top folder is empty must fail rather than install one of those
    // leftovers.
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
    // Cancelled at once, before anything is awaited.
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
    // The folder path holds a double quote, a command substitution and back-ticks; a shell that
    // interpreted them would create the pwned files.
    const QString odd = root_.filePath("we\"ird $(touch pwned) `touch pwned2` dir/lib");
    const QString folder = odd + "/Ondral";
    makeApplicationFolder(folder, "1.0");
    const QString marker = root_.filePath("relaunched");
    // The relaunched script finds the marker path in this variable.
    qputenv("AUTOUPDATEKIT_TEST_MARKER", QFile::encodeName(marker));
    // The new executable writes $0, the path it was started as, into the marker file.
    const auto p = package(applicationEntries("Ondral", "2.0", "#!/bin/sh\nprintf '%s' \"$0\" > \"$AUTOUPDATEKIT_TEST_MARKER\"\n"));

    UpdateInstaller::Options o = options();
    o.applicationFolder = folder;
    // The real launcher instead of the recording one, with no delay before the start.
    o.startDetached = &startDetachedProcess;
    o.relaunchDelay = 0;
    const bool installed = succeeded(UpdateInstaller(o).install(p.first, p.second));
    qunsetenv("AUTOUPDATEKIT_TEST_MARKER");
    ASSERT_TRUE(installed);

    // The detached process runs on its own, so the test polls for up to five seconds until the
    // marker is written.
    ASSERT_TRUE(ondral::test::waitUntil([&] { return QFileInfo(marker).size() > 0; }, 5s));
    QFile file(marker);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), folder + "/bin/ondral");
    // Relative paths, so the current directory is checked as well as root_.
    EXPECT_FALSE(QFileInfo::exists("pwned"));
    EXPECT_FALSE(QFileInfo::exists("pwned2"));
    EXPECT_FALSE(QFileInfo::exists(root_.filePath("pwned")));
}

}  // namespace
