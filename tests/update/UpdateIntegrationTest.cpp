// The manager, the update window and the library's own checker and
// downloader against the loopback update host: a newer release in the feed
// is announced, and the window downloads its package and verifies it.
#include "UpdateFixture.h"

#include "update/UpdateWindow.h"

#include "AutoUpdateKit/UpdateChecker.h"
#include "AutoUpdateKit/UpdateDownloader.h"
#include "support/FutureResults.h"
#include "support/LoopbackHttpStub.h"

#include <QFile>
#include <QDir>
#include <QJsonDocument>
#include <QPushButton>
#include <QTemporaryDir>

using namespace ondral;
using namespace ondral::test::update;
using ondral::test::LoopbackHttpStub;
using ondral::test::StubResponse;

namespace {

// Keeps the fixture's settings, notifications and scheduler but builds facades from the library's
// own checker and downloader, so the feed, the signature and the package file are handled for
// real; only installation stays scripted.
class UpdateIntegration : public UpdateFixture {
protected:
    UpdateIntegration()
    {
        // The manifest points at the package on the loopback host and carries a signature made
        // with the test key over that package, so the downloader can tell a changed byte from the
        // original.
        manifest = manifestFor("2.1.0", 42, host.url("/Ondral-2.1.0.zip"), package);
        manifest.signature = key.sign(package);
        // Only the feed is queued here; each test queues the package itself, so one of them can
        // serve an altered copy.
        host.enqueue("/updates.json", StubResponse::json(200, QJsonDocument(manifest.toJson()).toJson()));
        // Set in the constructor because the fixture makes the manager on first use and reads
        // `feed` then; a feed set after the first manager() call would never reach the
        // configuration.
        feed = {host.url("/updates.json"), key.publicKeyPem(), QString()};
    }

    // The library's checker (against the running 1.4.0, build 57) and
    // downloader, allowed to speak plain http to the loopback host.
    UpdateManager::UpdaterFactory updaterFactory() override
    {
        // Called once for each configuration the manager asks for, so each facade gets its own
        // checker and downloader built from that configuration's key.
        return [this](const AutoUpdateKit::UpdateConfiguration& configuration) {
            AutoUpdateKit::UpdateChecker::Options check;
            check.allowPlainHttpToLoopback = true;
            check.systemVersion = [] { return AutoUpdateKit::SystemVersion{12, 0, 0, "Debian GNU/Linux 12 (bookworm)"}; };
            // The running release matches the fixture's version (1.4.0, build 57), which is what
            // makes 2.1.0 in the feed count as newer.
            AutoUpdateKit::Release running{"1.4.0", 57, QDateTime::currentDateTimeUtc(), "com.tessaro.Ondral", QUrl()};
            AutoUpdateKit::UpdateDownloader::Options download;
            // Downloads land inside the temporary folder, so the tampered test can check that
            // nothing was left there.
            download.folder = folder.filePath("AutoUpdateKit");
            download.publicKey = configuration.publicKey;
            download.allowPlainHttpToLoopback = true;
            AutoUpdateKit::AutoUpdater::Components components{
                std::make_unique<AutoUpdateKit::UpdateChecker>(configuration, nullptr, running, check),
                std::make_unique<AutoUpdateKit::UpdateDownloader>(download),
                std::make_unique<ScriptedInstaller>(steps), nullptr};
            return std::make_unique<AutoUpdateKit::AutoUpdater>(configuration, std::move(components));
        };
    }

    LoopbackHttpStub host;
    SigningKey key;
    // 4 fixed leading bytes followed by 65536 'u' bytes, 65540 bytes in all.
    QByteArray package = QByteArray("PK\x03\x04", 4) + QByteArray(64 * 1024, 'u');
    AutoUpdateKit::UpdateManifest manifest;
    QTemporaryDir folder;
};

TEST_F(UpdateIntegration, ANewerReleaseIsAnnouncedAndTheWindowDownloadsAndVerifiesItsPackage)
{
    host.enqueue("/Ondral-2.1.0.zip", StubResponse::reply(200, package, "application/zip"));
    // A check that is not silent (false) announces what it finds, and the notification's
    // identifier carries the version.
    ASSERT_TRUE(test::succeeded(manager().checkForUpdates(false)));
    ASSERT_EQ(notifications.added.size(), 1u);
    EXPECT_EQ(notifications.added[0].identifier, "update-available-2.1.0");
    ASSERT_TRUE(manager().availableUpdate());
    EXPECT_EQ(*manager().availableUpdate(), manifest);

    UpdateView window(*manager().updater(), *manager().availableUpdate(), manager().currentVersion(), defaults);
    // The button starts the download the same way a user's click does; the wait below ends once
    // the model stops downloading.
    window.findChild<QPushButton*>("installButton")->click();
    ASSERT_TRUE(test::waitUntil([&] { return !window.model().isDownloading(); }));
    EXPECT_FALSE(window.model().errorText());
    const std::optional<QString> file = window.model().downloadedFile();
    ASSERT_TRUE(file);
    QFile downloaded(*file);
    ASSERT_TRUE(downloaded.open(QIODevice::ReadOnly));
    EXPECT_EQ(downloaded.readAll(), package);
    // Downloading and verifying never reach the scripted install step.
    EXPECT_EQ(steps.install.calls, 0);
}

TEST_F(UpdateIntegration, ATamperedPackageIsRefusedAndTheWindowSaysSo)
{
    QByteArray tampered = package;
    // Index 100 lies in the 'u' filler after the 4 leading bytes, so only that one byte differs
    // and the signature no longer matches.
    tampered[100] = 'x';
    host.enqueue("/Ondral-2.1.0.zip", StubResponse::reply(200, tampered, "application/zip"));
    // A silent check posts nothing, so only the update it found is asserted.
    ASSERT_TRUE(test::succeeded(manager().checkForUpdates(true)));
    ASSERT_TRUE(manager().availableUpdate());

    UpdateView window(*manager().updater(), *manager().availableUpdate(), manager().currentVersion(), defaults);
    // Calls the model directly, the same path the install button triggers.
    window.model().install();
    ASSERT_TRUE(test::waitUntil([&] { return !window.model().isDownloading(); }));
    ASSERT_TRUE(window.model().errorText());
    EXPECT_TRUE(window.model().errorText()->startsWith("Checksum verification failed."));
    EXPECT_FALSE(window.model().downloadedFile());
    // The refused package is not kept in the download folder.
    EXPECT_TRUE(QDir(folder.filePath("AutoUpdateKit")).isEmpty());
}

}  // namespace
