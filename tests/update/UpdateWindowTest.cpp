/*
 * Exercises the "Software Update" window (UpdateView) over the fixture's updater. Each test builds
 * a view for a release manifest, clicks its child buttons by object name, and checks the named
 * widgets' visibility and text along with the view's model. Download outcomes come from the
 * fixture's steps. hold() keeps a download pending until the test adds a result and finishes it,
 * and fail() ends it with a given error. The model follows the updater asynchronously, so each
 * wait for an outcome goes through waitUntil. The helpers find widgets by object name, so renaming
 * a widget inside the window breaks these tests.
 */
#include "UpdateFixture.h"

#include "update/UpdateWindow.h"

#include "support/FutureResults.h"
#include "support/Gallery.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>

using namespace ondral;
using namespace ondral::test::update;
using AutoUpdateKit::UpdateError;
using AutoUpdateKit::UpdateManifest;

namespace {

class UpdateWindowTest : public UpdateFixture {
protected:
    // Builds a view over the fixture manager's updater, its running version and the fixture
    // defaults; the expectations below take that running version to be "1.4.0".
    std::unique_ptr<UpdateView> view(const UpdateManifest& manifest = release("2.1.0"))
    {
        return std::make_unique<UpdateView>(*manager().updater(), manifest, manager().currentVersion(), defaults);
    }

    // Records a missing widget as a failure carrying its name, but still returns null, so a caller
    // that dereferences the result stops the test there.
    template <typename W = QWidget>
    static W* child(const QWidget& view, const char* name)
    {
        W* found = view.findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    static QString text(const QWidget& view, const char* name) { return child<QLabel>(view, name)->text(); }
    // Whether `name` would show with the window.
    static bool shows(const QWidget& view, const char* name)
    {
        // Uses findChild directly rather than child, so an absent widget counts as hidden without
        // failing; isVisibleTo answers relative to the view, so it works even though the view
        // itself is never shown.
        const QWidget* widget = view.findChild<QWidget*>(QString::fromLatin1(name));
        return widget && widget->isVisibleTo(&view);
    }

    static void click(const QWidget& view, const char* name) { child<QPushButton>(view, name)->click(); }

    // Each pass delivers events queued while the previous pass ran, so short chains of queued
    // signals complete; deferred deletions are not covered, and the test that needs them sends
    // them on its own.
    static void settleEvents()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
};

TEST_F(UpdateWindowTest, SetsTheReleaseBesideTheRunningVersion)
{
    // The third argument marks the release as critical, which is what makes the criticalMarker
    // show; the same release with false hides it.
    const auto window = view(release("2.1.0", 42, true));
    EXPECT_EQ(text(*window, "subtitle"), "Version 2.1.0 is now available");
    EXPECT_EQ(text(*window, "currentVersionValue"), "1.4.0");
    EXPECT_EQ(text(*window, "newVersionValue"), "2.1.0");
    EXPECT_FALSE(text(*window, "releaseDateValue").isEmpty());
    EXPECT_EQ(text(*window, "downloadSizeValue"), "5.0 MB");
    EXPECT_TRUE(shows(*window, "criticalMarker"));
    EXPECT_FALSE(shows(*window, "downloadingBlock"));
    EXPECT_TRUE(shows(*window, "installButton"));
    EXPECT_FALSE(shows(*window, "cancelButton"));
    // The window keeps the fixed UpdateView::kSize.
    EXPECT_EQ(window->size(), UpdateView::kSize);

    EXPECT_FALSE(shows(*view(release("2.1.0", 42, false)), "criticalMarker"));
}

// Markdown is chosen over plain text whenever present, even when empty, and HTML is never shown;
// the button is offered only when the plain text is non-empty, which is why "no plain text" hides
// it while markdown is still the chosen text.
TEST_F(UpdateWindowTest, ReleaseNotesAreOfferedWhenThereIsPlainTextAndShownAsWritten)
{
    struct Case {
        const char* name;
        AutoUpdateKit::ReleaseNotes notes;
        bool offered;
        QString shown;
    };
    const std::vector<Case> cases{
        {"plain text only", {std::nullopt, std::nullopt, "Fixes."}, true, "Fixes."},
        {"markdown wins", {"<p>html</p>", "**Bold** _notes_", "Plain."}, true, "**Bold** _notes_"},
        {"empty markdown still wins", {std::nullopt, "", "Plain."}, true, ""},
        {"no plain text", {"<p>html</p>", "# Notes", ""}, false, "# Notes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateManifest manifest = release("2.1.0");
        manifest.releaseNotes = c.notes;
        const auto window = view(manifest);
        EXPECT_EQ(shows(*window, "releaseNotesButton"), c.offered);
        EXPECT_EQ(window->model().releaseNotesText(), c.shown);
    }

    UpdateManifest manifest = release("2.1.0");
    manifest.releaseNotes = {"<b>html</b>", "## What's new\n- *Faster* paste", "Faster paste"};
    const auto window = view(manifest);
    click(*window, "releaseNotesButton");
    // Clicking the button opens the notes dialog, whose text edit holds the markdown verbatim,
    // with no rendering.
    ASSERT_NE(window->releaseNotes(), nullptr);
    EXPECT_EQ(window->releaseNotes()->text()->toPlainText(), "## What's new\n- *Faster* paste");
    // Rejecting the dialog must clear the model's showing flag, so the button can open it again.
    window->releaseNotes()->reject();
    EXPECT_FALSE(window->model().isShowingReleaseNotes());
}

TEST_F(UpdateWindowTest, InstallDownloadsAndTheWindowFollowsTheDownloadToItsEnd)
{
    const auto window = view();
    // Holding the download keeps it running after the click, so the downloading presentation can
    // be checked before any result exists.
    steps.download.hold();
    click(*window, "installButton");
    EXPECT_EQ(steps.download.calls, 1);
    EXPECT_TRUE(shows(*window, "downloadingBlock"));
    EXPECT_TRUE(shows(*window, "cancelButton"));
    EXPECT_FALSE(shows(*window, "installButton"));
    EXPECT_FALSE(shows(*window, "sizeText"));  // no figures until the facade has some

    // Adding the file path and finishing the held future completes the download; the model learns
    // of this asynchronously, hence the wait.
    steps.download.held->addResult(QStringLiteral("/home/user/.cache/AutoUpdateKit/2.1.0-42.zip"));
    steps.download.held->finish();
    ASSERT_TRUE(test::waitUntil([&] { return !window->model().isDownloading(); }));
    EXPECT_EQ(window->model().downloadProgress(), 1.0);
    EXPECT_TRUE(shows(*window, "installButton"));
    EXPECT_TRUE(child<QPushButton>(*window, "installButton")->isEnabled());
    EXPECT_TRUE(shows(*window, "downloadOutcome"));
    EXPECT_EQ(text(*window, "downloadOutcome"),
              "The update was downloaded to /home/user/.cache/AutoUpdateKit/2.1.0-42.zip");
    EXPECT_EQ(steps.install.calls, 0);  // the application installs nothing

    // A window opened afterwards shows the finished download at once.
    const auto later = view();
    EXPECT_FALSE(later->model().isDownloading());
    EXPECT_EQ(later->model().downloadProgress(), 1.0);
    // The later window derives its text from the stored finished download: the full 5.0 MB on both
    // sides.
    EXPECT_EQ(later->model().sizeText(), "5.0 MB of 5.0 MB");
    EXPECT_TRUE(shows(*later, "downloadOutcome"));
}

TEST_F(UpdateWindowTest, AFailedDownloadEndsTheDownloadingPresentationWithItsError)
{
    const auto window = view();
    // The two 64-character strings are only distinct checksums; the outcome text is checked by its
    // opening sentence alone.
    steps.download.fail(UpdateError::checksumMismatch(QString(64, 'a'), QString(64, 'b')));
    click(*window, "installButton");
    ASSERT_TRUE(test::waitUntil([&] { return !window->model().isDownloading(); }));
    EXPECT_TRUE(shows(*window, "installButton"));
    ASSERT_TRUE(shows(*window, "downloadOutcome"));
    EXPECT_TRUE(text(*window, "downloadOutcome").startsWith("Checksum verification failed."));

    // The next attempt starts without it.
    steps.download.hold();
    click(*window, "installButton");
    EXPECT_FALSE(window->model().errorText());
    EXPECT_FALSE(shows(*window, "downloadOutcome"));
}

TEST_F(UpdateWindowTest, CancelStopsTheTransfer)
{
    const auto window = view();
    steps.download.hold();
    click(*window, "installButton");
    ASSERT_TRUE(manager().updater()->isDownloading());

    click(*window, "cancelButton");
    // The model leaves the downloading state at once, while the updater finishes cancelling later,
    // which the wait below covers; a cancelled download leaves no lastError and no outcome text.
    EXPECT_FALSE(window->model().isDownloading());
    ASSERT_TRUE(test::waitUntil([&] { return !manager().updater()->isDownloading(); }));
    EXPECT_TRUE(steps.download.held->future().isCanceled());
    EXPECT_FALSE(manager().updater()->lastError());
    EXPECT_FALSE(window->model().isDownloading());
    EXPECT_TRUE(child<QPushButton>(*window, "installButton")->isEnabled());
    EXPECT_FALSE(shows(*window, "downloadOutcome"));
}

TEST_F(UpdateWindowTest, ADownloadOfTheFacadesOwnIsFollowedAndCanBeCancelled)
{
    // With automatic download on, the updater starts downloading by itself once its check answers
    // a release; the window opened beforehand must pick that download up.
    settings.setAutomaticUpdateDownload(true);
    steps.check.answer(release("2.1.0"));
    steps.download.hold();
    const auto window = view();
    manager().updater()->checkForUpdates();
    ASSERT_TRUE(test::waitUntil([&] { return manager().updater()->isDownloading(); }));
    EXPECT_TRUE(window->model().isDownloading());
    // Installing is refused while any download runs, whoever started it.
    EXPECT_FALSE(window->model().canInstall());

    click(*window, "cancelButton");
    ASSERT_TRUE(test::waitUntil([&] { return !manager().updater()->isDownloading(); }));
    EXPECT_TRUE(steps.download.held->future().isCanceled());
    EXPECT_TRUE(window->model().canInstall());
}

TEST_F(UpdateWindowTest, SkipAndRemindEndTheWindowAndOnlySkipRemembers)
{
    const auto window = view();
    // The spy counts dismissRequested emissions, each being a request to close the window.
    QSignalSpy dismissed(&window->model(), &UpdateWindowModel::dismissRequested);
    click(*window, "remindButton");
    EXPECT_EQ(dismissed.count(), 1);
    EXPECT_FALSE(defaults.storedObject(AutoUpdateKit::AutoUpdater::kSkippedVersionKey).isValid());

    // Skipping twice emits twice, giving one remind plus two skips equal three, and stores "2.1.0"
    // under the skipped-version key, which remind leaves unset.
    for (int i = 0; i < 2; ++i)
        click(*window, "skipButton");
    EXPECT_EQ(dismissed.count(), 3);
    EXPECT_EQ(defaults.stringValue(AutoUpdateKit::AutoUpdater::kSkippedVersionKey), "2.1.0");
}

// A release has one "Software Update" window: asked for again, it comes
// back from the taskbar; another release opens a window of its own, and so
// does the first once its window has been closed.
TEST_F(UpdateWindowTest, AReleaseHasOneSoftwareUpdateWindowThatComesBackWhenAskedForAgain)
{
    // showUpdateWindow returns the top-level window for a release; the QPointer turns null when
    // that window is deleted, which the later checks rely on.
    QPointer<UpdateView> first = showUpdateWindow(*manager().updater(), release("2.1.0"), "1.4.0", defaults);
    ASSERT_TRUE(first);
    first->showMinimized();
    // Asking again for the same release returns the existing window and restores it from
    // minimized.
    EXPECT_EQ(showUpdateWindow(*manager().updater(), release("2.1.0"), "1.4.0", defaults), first.data());
    EXPECT_FALSE(first->isMinimized());
    QPointer<UpdateView> second = showUpdateWindow(*manager().updater(), release("2.2.0"), "1.4.0", defaults);
    ASSERT_TRUE(second);
    EXPECT_NE(first, second);
    for (const UpdateView* window : {first.data(), second.data()}) {
        EXPECT_TRUE(window->isWindow());
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->windowTitle(), "Software Update");
        // Equal minimum and maximum sizes fix the window's size.
        EXPECT_EQ(window->minimumSize(), window->maximumSize());  // not resizable
        EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    }

    // "Remind Me Later" closes a window, which goes away.
    click(*first, "remindButton");
    settleEvents();
    // Deferred deletions are not delivered by processEvents here, so they are sent explicitly
    // before checking that the closed window is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_FALSE(second.isNull());
    QPointer<UpdateView> again = showUpdateWindow(*manager().updater(), release("2.1.0"), "1.4.0", defaults);
    EXPECT_TRUE(again && again != second);
    // The windows still open are deleted so they do not outlive the test.
    delete again.data();
    delete second.data();
}

// Renders each state of the window and its notes dialog for the gallery; each block scopes its
// window so it is destroyed before the next one.
TEST_F(UpdateWindowTest, Gallery)
{
    UpdateManifest manifest = release("2.1.0", 42, true);
    manifest.releaseNotes = {std::nullopt, std::nullopt, "Faster paste into terminals.\nFixes a crash on resume."};
    {
        const auto window = view(manifest);
        test::renderForGallery(*window, "update-window");
    }
    {
        steps.download.hold();
        const auto window = view(manifest);
        click(*window, "installButton");
        test::renderForGallery(*window, "update-window-downloading");
        steps.download.held->addResult(QStringLiteral("/home/user/.cache/AutoUpdateKit/2.1.0-42.zip"));
        steps.download.held->finish();
        ASSERT_TRUE(test::waitUntil([&] { return !window->model().isDownloading(); }));
        test::renderForGallery(*window, "update-window-downloaded");
    }
    {
        manager().restartUpdates();  // a facade without the finished download
        const auto window = view(release("2.1.0"));
        // The failure is scripted after the view exists but before the click that starts the
        // download.
        steps.download.fail(UpdateError::networkUnavailable());
        click(*window, "installButton");
        ASSERT_TRUE(test::waitUntil([&] { return !window->model().isDownloading(); }));
        test::renderForGallery(*window, "update-window-error");
    }
    {
        const auto window = view(manifest);
        click(*window, "releaseNotesButton");
        ASSERT_NE(window->releaseNotes(), nullptr);
        test::renderForGallery(*window->releaseNotes(), "update-window-release-notes");
    }
}

}  // namespace
