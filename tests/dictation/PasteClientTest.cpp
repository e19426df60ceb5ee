#include "dictation/PasteClient.h"

#include "core/AppSettings.h"
#include "core/Uuid.h"
#include "platform/Accessibility.h"
#include "platform/InMemoryUserDefaults.h"
#include "platform/fake/FakeAccessibility.h"
#include "platform/fake/FakeKeyEventPoster.h"
#include "platform/fake/FakeLoginItems.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/ManualScheduler.h"
#include "platform/fake/RecordingUserNotificationCenter.h"
#include "support/LogCapture.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <gtest/gtest.h>

using namespace ondral;
using namespace std::chrono_literals;
using platform::PasteboardContents;
using Stroke = platform::fake::FakeKeyEventPoster::Stroke;

namespace {

PasteboardContents richContents(const QString& text)
{
    return PasteboardContents{{
        {QStringLiteral("text/plain"), text.toUtf8()},
        {QStringLiteral("text/html"), "<b>" + text.toUtf8() + "</b>"},
        {QStringLiteral("image/png"), QByteArray("\x89PNG\r\n\x1a\n-not-really", 19)},
        {QStringLiteral("application/x-ondral-test"), QByteArray("\0\1\2binary", 9)},
    }};
}

class PasteClientTest : public ::testing::Test {
protected:
    PasteClientTest()
    {
        settings.setRestoreClipboardAfterPaste(true);
        keys.onPost = [this] {
            keyTimes.push_back(clock.monotonic());
            clipboardAtKeyPress.push_back(pasteboard.string().value_or(QString()));
        };
    }

    void at(std::chrono::milliseconds time)
    {
        scheduler.advance(std::chrono::duration_cast<std::chrono::milliseconds>(time - clock.monotonic()));
    }

    test::LogCapture log;
    platform::InMemoryUserDefaults defaults;
    platform::fake::FakeLoginItems loginItems;
    AppSettings settings{defaults, loginItems, QStringLiteral("com.tessaro.Ondral")};
    platform::fake::FakePasteboard pasteboard;
    platform::fake::FakeKeyEventPoster keys;
    platform::fake::FakeAccessibility accessibility;
    platform::fake::RecordingUserNotificationCenter notifications;
    platform::fake::ManualClock clock;
    platform::fake::ManualScheduler scheduler{clock};
    ClipboardPasteClient client{settings, {pasteboard, keys, accessibility, notifications, scheduler}};

    std::vector<std::chrono::nanoseconds> keyTimes;
    QStringList clipboardAtKeyPress;
};

TEST_F(PasteClientTest, PressesCtrlVAfterATenthAndRestoresEveryFormatHalfASecondLater)
{
    const PasteboardContents original = richContents(QStringLiteral("user's own"));
    pasteboard.setContents(original);

    client.paste(QStringLiteral("dictated"));
    EXPECT_EQ(pasteboard.contents(), PasteboardContents::fromString(QStringLiteral("dictated")));

    at(99ms);
    EXPECT_TRUE(keys.strokes.empty());
    at(100ms);
    ASSERT_EQ(keys.strokes, (std::vector<Stroke>{{Qt::Key_V, Qt::ControlModifier}}));
    EXPECT_EQ(clipboardAtKeyPress, QStringList{QStringLiteral("dictated")});

    at(599ms);
    EXPECT_EQ(pasteboard.string(), QStringLiteral("dictated"));
    at(600ms);
    EXPECT_EQ(pasteboard.contents(), original);
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    EXPECT_EQ(keys.strokes.size(), 1u);
    EXPECT_TRUE(notifications.added.empty());
}

// Cases where the dictated text simply stays on the clipboard.
TEST_F(PasteClientTest, LeavesTheTextWhenThereIsNothingToRestore)
{
    struct Case {
        const char* name;
        bool restoreSetting;
        bool emptyClipboard;
        bool settingOffBeforeKeyPress;
        bool keyPressFails;
    };
    const Case cases[] = {
        {"setting off", false, false, false, false},
        {"clipboard was empty", true, true, false, false},
        {"setting turned off before the key press", true, false, true, false},
        {"key press could not be posted", true, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::fake::FakePasteboard board;
        platform::fake::FakeKeyEventPoster poster;
        poster.succeeds = !c.keyPressFails;
        platform::fake::ManualClock caseClock;
        platform::fake::ManualScheduler caseScheduler{caseClock};
        ClipboardPasteClient caseClient{settings, {board, poster, accessibility, notifications, caseScheduler}};
        settings.setRestoreClipboardAfterPaste(c.restoreSetting);
        if (!c.emptyClipboard)
            board.setContents(richContents(QStringLiteral("user's own")));

        caseClient.paste(QStringLiteral("dictated"));
        if (c.settingOffBeforeKeyPress) {
            caseScheduler.advance(50ms);
            settings.setRestoreClipboardAfterPaste(false);
        }
        caseScheduler.advance(5s);

        EXPECT_EQ(poster.strokes.size(), 1u);
        EXPECT_EQ(board.contents(), PasteboardContents::fromString(QStringLiteral("dictated")));
        EXPECT_EQ(caseScheduler.pendingCount(), 0u);
    }
}

// A second dictation pasted before the first one's restore: the clipboard
// that comes back is still the user's, half a second after the last key press.
TEST_F(PasteClientTest, ASecondPasteKeepsTheUsersClipboardAsTheOneToRestore)
{
    for (const auto second : {50ms, 300ms, 599ms, 700ms}) {
        SCOPED_TRACE(second.count());
        platform::fake::FakePasteboard board;
        platform::fake::FakeKeyEventPoster poster;
        platform::fake::ManualClock caseClock;
        platform::fake::ManualScheduler caseScheduler{caseClock};
        ClipboardPasteClient caseClient{settings, {board, poster, accessibility, notifications, caseScheduler}};
        const PasteboardContents original = richContents(QStringLiteral("user's own"));
        board.setContents(original);
        QStringList pastedAtKeyPress;
        poster.onPost = [&] { pastedAtKeyPress << board.string().value_or(QString()); };

        caseClient.paste(QStringLiteral("first"));
        caseScheduler.advance(second);
        caseClient.paste(QStringLiteral("second"));
        caseScheduler.advance(100ms);
        EXPECT_EQ(pastedAtKeyPress.last(), QStringLiteral("second"));
        caseScheduler.advance(499ms);
        EXPECT_EQ(board.string(), QStringLiteral("second"));
        caseScheduler.advance(1ms);
        EXPECT_EQ(board.contents(), original);
        EXPECT_EQ(caseScheduler.pendingCount(), 0u);
    }
}

TEST_F(PasteClientTest, DoesNotOverwriteWhatTheUserCopiedBeforeTheRestore)
{
    pasteboard.setContents(richContents(QStringLiteral("old")));
    client.paste(QStringLiteral("dictated"));
    at(300ms);
    const PasteboardContents copiedMeanwhile = richContents(QStringLiteral("copied meanwhile"));
    pasteboard.setContents(copiedMeanwhile);
    at(2s);
    EXPECT_EQ(pasteboard.contents(), copiedMeanwhile);

    // The next dictation restores what the user copied, not the older clipboard.
    client.paste(QStringLiteral("next"));
    at(3s);
    EXPECT_EQ(pasteboard.contents(), copiedMeanwhile);
}

TEST_F(PasteClientTest, WithoutAccessibilityLeavesTheTextAndNotifiesEachTime)
{
    accessibility.trusted = false;
    pasteboard.setContents(richContents(QStringLiteral("user's own")));

    client.paste(QStringLiteral("dictated"));
    at(100ms);
    ASSERT_EQ(notifications.added.size(), 1u);
    client.paste(QStringLiteral("dictated again"));
    at(10s);

    EXPECT_TRUE(keys.strokes.empty());
    EXPECT_EQ(pasteboard.contents(), PasteboardContents::fromString(QStringLiteral("dictated again")));
    ASSERT_EQ(notifications.added.size(), 2u);
    for (const auto& n : notifications.added) {
        EXPECT_EQ(n.title, QStringLiteral("Ondral needs accessibility permissions"));
        EXPECT_EQ(n.body, QStringLiteral("Copied text to clipboard but couldn't paste automatically. "
                                         "Grant Accessibility access in System Settings."));
        EXPECT_TRUE(uuidFromString(n.identifier).has_value()) << n.identifier.toStdString();
    }
    EXPECT_NE(notifications.added[0].identifier, notifications.added[1].identifier);
    EXPECT_EQ(scheduler.pendingCount(), 0u);  // nothing else is opened later
    EXPECT_EQ(log.transcriptionMessages().size(), 2);
}

TEST_F(PasteClientTest, ScheduledStepsOfADestroyedClientDoNothing)
{
    platform::fake::FakePasteboard board;
    {
        ClipboardPasteClient shortLived{settings, {board, keys, accessibility, notifications, scheduler}};
        shortLived.paste(QStringLiteral("dictated"));
    }
    scheduler.advance(1s);
    EXPECT_TRUE(keys.strokes.empty());
}

// The real clipboard (in-process under the offscreen platform): every format
// comes back, an image set in this process included.
TEST(QtPasteboard, CopiesAndRestoresEveryFormat)
{
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(QColor(10, 200, 30));
    auto* mime = new QMimeData;
    mime->setText(QStringLiteral("plain ✓"));
    mime->setHtml(QStringLiteral("<i>rich</i>"));
    mime->setImageData(image);
    mime->setData(QStringLiteral("application/x-ondral-test"), QByteArray("\0\1custom", 8));
    QGuiApplication::clipboard()->setMimeData(mime);

    platform::QtPasteboard pasteboard;
    const PasteboardContents saved = pasteboard.contents();
    EXPECT_EQ(saved.string(), QStringLiteral("plain ✓"));
    pasteboard.setContents(PasteboardContents::fromString(QStringLiteral("dictated")));
    EXPECT_EQ(pasteboard.string(), QStringLiteral("dictated"));
    EXPECT_EQ(pasteboard.contents().items.size(), 1);

    pasteboard.setContents(saved);
    const QMimeData* restored = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->text(), QStringLiteral("plain ✓"));
    EXPECT_EQ(restored->html(), QStringLiteral("<i>rich</i>"));
    EXPECT_EQ(restored->data(QStringLiteral("application/x-ondral-test")), QByteArray("\0\1custom", 8));
    ASSERT_TRUE(restored->hasImage());
    EXPECT_EQ(qvariant_cast<QImage>(restored->imageData()).convertToFormat(QImage::Format_ARGB32), image);
    EXPECT_EQ(pasteboard.contents(), saved);
}

TEST(Accessibility, IsNotTrustedWithoutAnX11Display)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
    EXPECT_FALSE(platform::Accessibility::system().isProcessTrusted());
}

}  // namespace
