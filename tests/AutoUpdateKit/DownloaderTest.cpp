/*
 * Tests UpdateDownloader fetching the package named in an UpdateManifest from a loopback stub into
 * a cache folder under a temporary root. served() queues package bytes at the package path and
 * returns a matching manifest from the fixture's manifestFor, with the digest and size of those
 * bytes. Tests then change the manifest or the options to force each failure. Each test checks the
 * returned path or UpdateError code, which files remain in the folder, the folder's permissions,
 * and how many requests reached the stub.
 */
#include "AutoUpdateKit/UpdateDownloader.h"
#include "AutoUpdateKit/Limits.h"
#include "AutoUpdateKit/UpdateError.h"

#include "Fixtures.h"
#include "support/FutureResults.h"
#include "support/LoopbackHttpStub.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

#include <sys/stat.h>

using namespace AutoUpdateKit;
using namespace std::chrono_literals;
using ondral::test::LoopbackHttpStub;
using ondral::test::StubResponse;
using ondral::test::failureAs;
using ondral::test::resultOf;
using ondral::test::update::SigningKey;
using ondral::test::update::ZipEntry;
using ondral::test::update::manifestFor;

namespace {

// 27 bytes repeated 100 times, 2700 bytes in all; it is not an archive, so it is stored under the
// generic extension.
const QByteArray kPackage = QByteArray("not an archive, just bytes ").repeated(100);

class DownloaderTest : public ::testing::Test {
protected:
    UpdateDownloader::Options options() const
    {
        UpdateDownloader::Options o;
        // Two levels below the temporary root and not yet created, so the downloader has to create
        // it.
        o.folder = folder();
        o.allowPlainHttpToLoopback = true;
        return o;
    }
    QString folder() const { return root_.filePath("cache/AutoUpdateKit"); }
    // Hidden files are listed too, so a leftover partial or temporary file would show.
    QStringList files() const { return QDir(folder()).entryList(QDir::Files | QDir::Hidden); }

    UpdateManifest served(const QByteArray& package, const QString& version = "2.1.0", qint64 build = 42)
    {
        // Each call queues one response, so every download needs its own call.
        stub_.enqueue("/Ondral.zip", StubResponse::reply(200, package, "application/zip"));
        return manifestFor(version, build, stub_.url("/Ondral.zip"), package);
    }

    std::optional<UpdateError> failureOf(const UpdateManifest& manifest, UpdateDownloader::Options o)
    {
        UpdateDownloader downloader(std::move(o));
        return failureAs<UpdateError>(downloader.download(manifest));
    }
    std::optional<UpdateError> failureOf(const UpdateManifest& manifest) { return failureOf(manifest, options()); }

    QTemporaryDir root_;
    LoopbackHttpStub stub_;
};

TEST_F(DownloaderTest, StoresTheVerifiedPackageUnderItsVersionAndRealType)
{
    UpdateDownloader downloader(options());
    const auto plain = resultOf(downloader.download(served(kPackage)));
    ASSERT_TRUE(plain);
    // The file is named version-build with an extension taken from the content: plain bytes get
    // .update, a real zip gets .zip.
    EXPECT_EQ(*plain, QDir(folder()).filePath("2.1.0-42.update"));

    const QByteArray zip = ondral::test::update::zipBytes({ZipEntry::file("Ondral/Info.json", "{}")});
    const auto archive = resultOf(downloader.download(served(zip, "2.2.0", 43)));
    ASSERT_TRUE(archive);
    EXPECT_EQ(*archive, QDir(folder()).filePath("2.2.0-43.zip"));
    QFile file(*archive);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), zip);

    EXPECT_EQ(files(), (QStringList{"2.1.0-42.update", "2.2.0-43.zip"})) << "nothing else is left behind";
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(folder()).constData(), &status), 0);
    // The created folder is private to its owner, mode 0700.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    ASSERT_EQ(stub_.requestCount(), 2);
    EXPECT_EQ(stub_.requests().front().method, "GET");
}

TEST_F(DownloaderTest, ASecondDownloadReplacesTheFirstAndAnExistingFolderIsFine)
{
    ASSERT_TRUE(QDir().mkpath(folder()));
    // A folder that already exists and is readable by others is reused, then made private again.
    QFile::setPermissions(folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                        QFile::ExeOther);
    UpdateDownloader downloader(options());
    ASSERT_TRUE(resultOf(downloader.download(served("first"))));
    // The same version and build is downloaded twice, so the second file replaces the first and
    // only one remains.
    const auto second = resultOf(downloader.download(served("second")));
    ASSERT_TRUE(second);
    QFile file(*second);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "second");
    EXPECT_EQ(files().size(), 1);
    EXPECT_EQ(QFileInfo(folder()).permissions() & QFile::ReadOther, 0) << "made private again";
}

TEST_F(DownloaderTest, ALinkInPlaceOfTheFolderIsRefused)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QDir().mkpath(root_.filePath("cache")));
    // A symbolic link in place of the cache folder fails as downloadFailed before any request, and
    // nothing is written where the link points.
    ASSERT_TRUE(QFile::link(elsewhere.path(), folder()));
    const auto error = failureOf(served(kPackage));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), UpdateError::Code::downloadFailed);
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
    EXPECT_EQ(stub_.requestCount(), 0);
}

TEST_F(DownloaderTest, StatusOtherThan200IsNetworkUnavailable)
{
    // A 404 is reported as networkUnavailable and leaves no file behind.
    stub_.enqueue("/Ondral.zip", StubResponse::reply(404, "not here"));
    const auto error = failureOf(manifestFor("2.1.0", 42, stub_.url("/Ondral.zip"), kPackage));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), UpdateError::Code::networkUnavailable);
    EXPECT_TRUE(files().isEmpty());
}

TEST_F(DownloaderTest, AWrongDigestRemovesTheFile)
{
    UpdateManifest manifest = served(kPackage);
    // With the manifest's digest in upper case, the download fails as checksumMismatch. firstText
    // keeps the expected digest as written and secondText holds the computed lowercase one; the
    // file is removed.
    manifest.sha256 = manifest.sha256.toUpper();
    const auto error = failureOf(manifest);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), UpdateError::Code::checksumMismatch);
    EXPECT_EQ(error->firstText(), manifest.sha256);
    EXPECT_EQ(error->secondText(), manifest.sha256.toLower());
    EXPECT_TRUE(files().isEmpty());
}

TEST_F(DownloaderTest, WithAPublicKeyOnlyAValidSignaturePasses)
{
    const SigningKey key;
    UpdateDownloader::Options o = options();
    o.publicKey = key.publicKeyPem();

    UpdateManifest good = served(kPackage);
    good.signature = key.sign(kPackage);
    UpdateDownloader downloader(o);
    EXPECT_TRUE(resultOf(downloader.download(good)));

    // A signature from another key, or none, is invalidSignature once a public key is set. Version
    // 2.1.1 gives these attempts a different file name, so the final listing proves none of them
    // was kept.
    for (const QString& signature : {SigningKey().sign(kPackage), QString()}) {
        UpdateManifest bad = served(kPackage, "2.1.1");
        bad.signature = signature;
        const auto error = failureOf(bad, o);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), UpdateError::Code::invalidSignature);
    }
    EXPECT_EQ(files(), QStringList{"2.1.0-42.update"});
}

TEST_F(DownloaderTest, BodiesOfTheWrongSizeAndStalledTransfersFail)
{
    struct Case {
        const char* name;
        StubResponse response;
        qint64 statedSize;
        std::chrono::milliseconds requestTimeout;
        std::chrono::milliseconds resourceTimeout;
        const char* reason;
    };
    // The stated size is 2700. A 5400-byte body is "larger than" it. 100 bytes "holds 100 bytes".
    // A cut reply is reported either as closed or as holding 1350 bytes, half the package. 10 s
    // pauses outrun the 300 ms request timeout, giving "No data arrived". Data that keeps coming
    // but exceeds the 300 ms resource timeout gives "took longer".
    const std::vector<Case> cases{
        {"larger than stated", StubResponse::reply(200, kPackage + kPackage), kPackage.size(), 60s, 3600s, "larger than"},
        {"smaller than stated", StubResponse::reply(200, kPackage.left(100)), kPackage.size(), 60s, 3600s, "holds 100 bytes"},
        // The network layer mostly reports a connection cut mid-body as closed,
        // but on a busy machine it may end the reply early without an error.
        {"truncated", StubResponse::closeMidReply(200, kPackage), kPackage.size(), 60s, 3600s,
         "closed|holds 1350 bytes"},
        {"stalled", StubResponse::reply(200, kPackage).trickled(100, 10s), kPackage.size(), 300ms, 3600s, "No data arrived"},
        {"too slow", StubResponse::reply(200, kPackage).trickled(100, 50ms), kPackage.size(), 60s, 300ms, "took longer"},
    };
    for (const Case& c : cases) {
        stub_.enqueue("/Ondral.zip", c.response);
        UpdateManifest manifest = manifestFor("2.1.0", 42, stub_.url("/Ondral.zip"), kPackage);
        manifest.fileSize = c.statedSize;
        UpdateDownloader::Options o = options();
        o.requestTimeout = c.requestTimeout;
        o.resourceTimeout = c.resourceTimeout;
        const auto error = failureOf(manifest, o);
        ASSERT_TRUE(error) << c.name;
        EXPECT_EQ(error->code(), UpdateError::Code::downloadFailed) << c.name;
        EXPECT_TRUE(error->errorDescription().contains(QRegularExpression(c.reason))) << c.name << ": " << error->what();
        // Every failed transfer removes what it had written.
        EXPECT_TRUE(files().isEmpty()) << c.name;
    }
}

TEST_F(DownloaderTest, UnsafeManifestsAreRefusedBeforeAnyRequest)
{
    UpdateManifest traversing = manifestFor("../../../.profile", 42, stub_.url("/Ondral.zip"), kPackage);
    UpdateManifest remoteHttp = manifestFor("2.1.0", 42, QUrl("http://updates.example.invalid/Ondral.zip"), kPackage);
    std::vector<UpdateManifest> manifests{traversing, remoteHttp};
    // The stated size is the ceiling of the transfer: none, or one beyond the library's own, is no ceiling.
    for (const qint64 size : {qint64(0), qint64(-1), std::numeric_limits<qint64>::min(), kMaximumPackageSize + 1}) {
        UpdateManifest sized = manifestFor("2.1.0", 42, stub_.url("/Ondral.zip"), kPackage);
        sized.fileSize = size;
        manifests.push_back(sized);
    }
    for (const UpdateManifest& manifest : manifests) {
        const auto error = failureOf(manifest);
        ASSERT_TRUE(error) << manifest.version.toStdString() << " " << manifest.fileSize;
        EXPECT_EQ(error->code(), UpdateError::Code::invalidManifest) << manifest.version.toStdString() << " " << manifest.fileSize;
    }
    EXPECT_EQ(stub_.requestCount(), 0);
    EXPECT_TRUE(QDir(root_.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(DownloaderTest, TooLittleSpaceForThePackageStopsBeforeTheRequest)
{
    UpdateDownloader::Options o = options();
    // Reported free space of 1000 bytes is below the 2700-byte package. The error carries both
    // numbers, and no request is sent.
    o.freeSpace = [](const QString&) { return std::optional<qint64>(1000); };
    UpdateManifest manifest = manifestFor("2.1.0", 42, stub_.url("/Ondral.zip"), kPackage);
    const auto error = failureOf(manifest, o);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), UpdateError::Code::diskSpaceInsufficient);
    EXPECT_EQ(error->requiredBytes(), kPackage.size());
    EXPECT_EQ(error->availableBytes(), 1000);
    EXPECT_EQ(stub_.requestCount(), 0);
}

TEST_F(DownloaderTest, DeltaPackagesAreNeverFetched)
{
    UpdateManifest manifest = served(kPackage);
    // A delta entry for the installed version is ignored; only the full package is requested.
    manifest.deltaUpdates = QList<DeltaUpdate>{{"2.0.0", stub_.url("/delta"), {}, {}, 10}};
    UpdateDownloader downloader(options());
    EXPECT_TRUE(resultOf(downloader.download(manifest)));
    ASSERT_EQ(stub_.requestCount(), 1);
    EXPECT_EQ(stub_.requests().front().target, "/Ondral.zip");
}

TEST_F(DownloaderTest, CancellingStopsTheTransferAndRemovesWhatArrived)
{
    // Trickling keeps the transfer running, and the 300 ms wait lets some chunks arrive first.
    // Cancelling must end the download within a second. The later 100 ms wait allows for removal
    // of the partial file before the folder is checked.
    stub_.enqueue("/Ondral.zip", StubResponse::reply(200, kPackage).trickled(10, 100ms));
    UpdateDownloader downloader(options());
    auto download = downloader.download(manifestFor("2.1.0", 42, stub_.url("/Ondral.zip"), kPackage));
    ASSERT_TRUE(stub_.waitForRequests(1));
    ondral::test::waitUntil([] { return false; }, 300ms);  // a few chunks arrive
    QElapsedTimer clock;
    clock.start();
    download.cancel();
    ASSERT_TRUE(ondral::test::waitFor(download, 2s));
    EXPECT_TRUE(download.isCanceled());
    EXPECT_LT(clock.elapsed(), 1000);
    ondral::test::waitUntil([] { return false; }, 100ms);
    EXPECT_TRUE(files().isEmpty());
}

}  // namespace
