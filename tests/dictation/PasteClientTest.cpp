#include "dictation/PasteClient.h"

#include "core/AppSettings.h"
#include "core/Uuid.h"
#include "platform/Accessibility.h"
#include "platform/InMemoryUserDefaults.h"
#include "platform/KeyEventTranslation.h"
#include "platform/PasteKeys.h"
#include "platform/fake/FakeAccessibility.h"
#include "platform/fake/FakeHotKeyService.h"
#include "platform/fake/FakeKeyEventPoster.h"
#include "platform/fake/FakeLoginItems.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeWorkspace.h"
#include "platform/fake/ManualScheduler.h"
#include "platform/fake/RecordingUserNotificationCenter.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <gtest/gtest.h>

using namespace ondral;
using namespace std::chrono_literals;
using platform::PasteboardContents;
using platform::PasteboardCopy;
using Stroke = platform::fake::FakeKeyEventPoster::Stroke;

namespace {

QByteArray pngOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

PasteboardContents richContents(const QString& text)
{
    return PasteboardContents{{
        {QStringLiteral("text/plain"), text.toUtf8()},
        {QStringLiteral("text/html"), "<b>" + text.toUtf8() + "</b>"},
        {QStringLiteral("image/png"), QByteArray("\x89PNG\r\n\x1a\n-not-really", 19)},
        {QStringLiteral("application/x-ondral-test"), QByteArray("\0\1\2binary", 9)},
    }};
}

// A paste client on fakes, with an application in front that reads the
// clipboard (or, after Shift+Insert, the primary selection) `readsAfter` each
// key press, or never.
struct PasteRig {
    explicit PasteRig(AppSettings& settings)
        : client{settings,
                 {pasteboard, keys, accessibility, notifications, scheduler, workspace, hotKeys, [this] { return menuOpen; }}}
    {
        keys.onPost = [this] {
            clipboardAtKeyPress << pasteboard.string().value_or(QString());
            if (readsAfter) {
                scheduler.after(*readsAfter, [this, primary = keys.strokes.back().key == Qt::Key_Insert] {
                    pasteboard.handOver(primary);
                });
            }
        };
    }

    void at(std::chrono::milliseconds time)
    {
        scheduler.advance(std::chrono::duration_cast<std::chrono::milliseconds>(time - clock.monotonic()));
    }

    // Whether `quit` finishes at `time`, not a moment sooner.
    ::testing::AssertionResult finishesAt(const QFuture<void>& quit, std::chrono::milliseconds time)
    {
        at(time - 1ms);
        QCoreApplication::sendPostedEvents();
        if (quit.isFinished())
            return ::testing::AssertionFailure() << "finished before " << time.count() << " ms";
        at(time);
        QCoreApplication::sendPostedEvents();
        if (!quit.isFinished())
            return ::testing::AssertionFailure() << "not finished at " << time.count() << " ms";
        return ::testing::AssertionSuccess();
    }

    platform::fake::FakePasteboard pasteboard;
    platform::fake::FakeKeyEventPoster keys;
    platform::fake::FakeAccessibility accessibility;
    platform::fake::RecordingUserNotificationCenter notifications;
    platform::fake::ManualClock clock;
    platform::fake::ManualScheduler scheduler{clock};
    platform::fake::FakeWorkspace workspace;
    platform::fake::FakeHotKeyService hotKeys;
    std::optional<std::chrono::milliseconds> readsAfter = 10ms;
    QStringList clipboardAtKeyPress;
    bool menuOpen = false;  // a menu of Ondral's own
    ClipboardPasteClient client;
};

class PasteClientTest : public ::testing::Test {
protected:
    PasteClientTest() { settings.setRestoreClipboardAfterPaste(true); }

    test::LogCapture log;
    platform::InMemoryUserDefaults defaults;
    platform::fake::FakeLoginItems loginItems;
    AppSettings settings{defaults, loginItems, QStringLiteral("com.tessaro.Ondral")};
    PasteRig rig{settings};
    platform::fake::FakePasteboard& pasteboard = rig.pasteboard;
    platform::fake::FakeKeyEventPoster& keys = rig.keys;
    platform::fake::RecordingUserNotificationCenter& notifications = rig.notifications;
    platform::fake::ManualScheduler& scheduler = rig.scheduler;
    ClipboardPasteClient& client = rig.client;
};

TEST_F(PasteClientTest, PressesCtrlVAfterATenthAndRestoresEveryFormatHalfASecondLater)
{
    const PasteboardContents original = richContents(QStringLiteral("user's own"));
    pasteboard.setContents(original);

    client.paste(QStringLiteral("dictated"));
    EXPECT_EQ(pasteboard.contents(), PasteboardContents::fromString(QStringLiteral("dictated")));

    rig.at(99ms);
    EXPECT_TRUE(keys.strokes.empty());
    rig.at(100ms);
    ASSERT_EQ(keys.strokes, (std::vector<Stroke>{{Qt::Key_V, Qt::ControlModifier}}));
    EXPECT_EQ(rig.clipboardAtKeyPress, QStringList{QStringLiteral("dictated")});

    rig.at(599ms);
    EXPECT_EQ(pasteboard.string(), QStringLiteral("dictated"));
    rig.at(600ms);
    EXPECT_EQ(pasteboard.contents(), original);
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    EXPECT_EQ(keys.strokes.size(), 1u);
    EXPECT_TRUE(notifications.added.empty());
    EXPECT_FALSE(pasteboard.primarySelection);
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
        PasteRig rig(settings);
        rig.keys.succeeds = !c.keyPressFails;
        settings.setRestoreClipboardAfterPaste(c.restoreSetting);
        if (!c.emptyClipboard)
            rig.pasteboard.setContents(richContents(QStringLiteral("user's own")));

        rig.client.paste(QStringLiteral("dictated"));
        if (c.settingOffBeforeKeyPress) {
            rig.scheduler.advance(50ms);
            settings.setRestoreClipboardAfterPaste(false);
        }
        rig.scheduler.advance(5s);

        EXPECT_EQ(rig.keys.strokes.size(), 1u);
        EXPECT_EQ(rig.pasteboard.contents(), PasteboardContents::fromString(QStringLiteral("dictated")));
        EXPECT_EQ(rig.scheduler.pendingCount(), 0u);
        EXPECT_TRUE(rig.notifications.added.empty());
    }
}

// Two dictations pasted close together: each text is on the clipboard when
// its own key is pressed, each is pasted once, in order, and the clipboard
// that comes back at the end is still the user's.
TEST_F(PasteClientTest, PastesInQuickSuccessionTakeTurns)
{
    for (const auto second : {0ms, 50ms, 300ms, 599ms, 700ms}) {
        SCOPED_TRACE(second.count());
        PasteRig rig(settings);
        const PasteboardContents original = richContents(QStringLiteral("user's own"));
        rig.pasteboard.setContents(original);

        rig.client.paste(QStringLiteral("first"));
        rig.scheduler.advance(second);
        rig.client.paste(QStringLiteral("second"));
        rig.scheduler.advance(5s);

        EXPECT_EQ(rig.clipboardAtKeyPress, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
        EXPECT_EQ(rig.pasteboard.contents(), original);
        EXPECT_EQ(rig.scheduler.pendingCount(), 0u);
        EXPECT_TRUE(rig.notifications.added.empty());
    }
}

// The clipboard comes back only once the application has read the text after
// the key press (and never before half a second); an application that never
// reads it leaves the text on the clipboard, and the user is told.
TEST_F(PasteClientTest, TheRestoreWaitsForTheApplicationToReadTheText)
{
    struct Case {
        const char* name;
        std::optional<std::chrono::milliseconds> readsAfterKeyPress;
        bool readsBeforeKeyPress;
        std::optional<std::chrono::milliseconds> restoredAt;  // none: the text stays
    };
    const Case cases[] = {
        {"reads at once", 10ms, false, 600ms},
        {"reads late", 1400ms, false, 1500ms},
        {"reads just in time", 2999ms, false, 3099ms},
        {"never reads", std::nullopt, false, std::nullopt},
        {"only a clipboard manager reads, before the key press", std::nullopt, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PasteRig rig(settings);
        rig.readsAfter = c.readsAfterKeyPress;
        const PasteboardContents original = richContents(QStringLiteral("user's own"));
        rig.pasteboard.setContents(original);

        rig.client.paste(QStringLiteral("dictated"));
        if (c.readsBeforeKeyPress) {
            rig.scheduler.advance(20ms);
            rig.pasteboard.handOver();
        }
        const auto end = c.restoredAt.value_or(3100ms);
        rig.scheduler.advance(end - 1ms - (c.readsBeforeKeyPress ? 20ms : 0ms));
        EXPECT_EQ(rig.pasteboard.string(), QStringLiteral("dictated"));
        EXPECT_TRUE(rig.notifications.added.empty());
        rig.scheduler.advance(1ms);

        if (c.restoredAt) {
            EXPECT_EQ(rig.pasteboard.contents(), original);
            EXPECT_TRUE(rig.notifications.added.empty());
        } else {
            EXPECT_EQ(rig.pasteboard.contents(), PasteboardContents::fromString(QStringLiteral("dictated")));
            ASSERT_EQ(rig.notifications.added.size(), 1u);
            EXPECT_EQ(rig.notifications.added[0].title, QStringLiteral("Ondral couldn't paste the text"));
            EXPECT_EQ(rig.notifications.added[0].body,
                      QStringLiteral("Copied text to clipboard but the application in front didn't take it. "
                                     "Paste it by hand. What you said: “dictated”"));
        }
        EXPECT_EQ(rig.scheduler.pendingCount(), 0u);
        // A later paste keeps the text that did not land as the clipboard to put back.
        rig.readsAfter = 10ms;
        rig.client.paste(QStringLiteral("next"));
        rig.scheduler.advance(1s);
        EXPECT_EQ(rig.pasteboard.contents(),
                  c.restoredAt ? original : PasteboardContents::fromString(QStringLiteral("dictated")));
    }
}

// Terminal emulators get their own paste chord; those of the xterm kind
// paste the primary selection, which then holds the text too.
TEST_F(PasteClientTest, TerminalsGetTheirOwnPasteChord)
{
    const Stroke ctrlV{Qt::Key_V, Qt::ControlModifier};
    const Stroke ctrlShiftV{Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier};
    const Stroke shiftInsert{Qt::Key_Insert, Qt::ShiftModifier};
    const std::vector<std::pair<std::optional<QString>, Stroke>> cases{
        {std::nullopt, ctrlV},
        {QStringLiteral("org.example.Editor"), ctrlV},
        {QStringLiteral("Gnome-terminal"), ctrlShiftV},
        {QStringLiteral("konsole"), ctrlShiftV},
        {QStringLiteral("kitty"), ctrlShiftV},
        {QStringLiteral("Alacritty"), ctrlShiftV},
        {QStringLiteral("XTerm"), shiftInsert},
        {QStringLiteral("URxvt"), shiftInsert},
        {QStringLiteral("xterm-but-not-quite"), ctrlV},
    };
    for (const auto& [windowClass, stroke] : cases) {
        SCOPED_TRACE(windowClass.value_or(QStringLiteral("<none>")).toStdString());
        PasteRig rig(settings);
        rig.workspace.frontmost = windowClass;
        rig.pasteboard.setContents(richContents(QStringLiteral("user's own")));

        rig.client.paste(QStringLiteral("dictated"));
        rig.scheduler.advance(1s);
        EXPECT_EQ(rig.keys.strokes, std::vector<Stroke>{stroke});
        EXPECT_TRUE(platform::pasteKeys::contains(*platform::virtualKeyCode(stroke.key), platform::modifierFlags(stroke.modifiers)))
            << "a global shortcut on it would swallow the paste, so the shortcuts refuse it";
        const bool primary = stroke == shiftInsert;
        EXPECT_EQ(rig.pasteboard.primarySelection, primary ? std::optional(QStringLiteral("dictated")) : std::nullopt);
        // The terminal read what its chord pastes: the paste landed.
        EXPECT_EQ(rig.pasteboard.string(), QStringLiteral("user's own"));
        EXPECT_TRUE(rig.notifications.added.empty());
    }
}

// The paste key waits for the user to let go of the keyboard: a key still
// held would join it, and Ondral's own shortcut, held, grabs every key stroke
// (push-to-talk held for the next dictation). Other keys are waited for 2 s,
// then let go for the key. A menu of Ondral's own holds the keyboard while it
// is open, keys held or not.
TEST_F(PasteClientTest, ThePasteKeyWaitsForTheUserToLetGoOfTheKeyboard)
{
    constexpr auto never = 1h;
    const struct Case {
        const char* name;
        std::chrono::milliseconds keysLetGo;  // from the paste() call
        std::chrono::milliseconds shortcutLetGo;  // Ondral's own
        std::chrono::milliseconds keyPressedAt;
        std::chrono::milliseconds menuClosed = 0ms;  // Ondral's own, open from the start
    } cases[] = {
        {"let go before the key is due", 80ms, 0ms, 100ms},
        {"the toggle's keys held a second", 1080ms, 1080ms, 1100ms},
        {"modifiers held a second", 1080ms, 0ms, 1100ms},
        {"push-to-talk held ten seconds", 9980ms, 9980ms, 10000ms},
        {"push-to-talk let go, a modifier held on", never, 4990ms, 7000ms},
        {"a stuck key", never, 0ms, 2100ms},
        {"Ondral's menu open ten seconds", 50ms, 0ms, 10000ms, 9980ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log->clear();
        PasteRig rig(settings);
        const PasteboardContents original = richContents(QStringLiteral("user's own"));
        rig.pasteboard.setContents(original);
        constexpr std::uint32_t pushToTalk = 2;
        rig.keys.keyHeld = true;
        rig.scheduler.after(c.keysLetGo, [&] { rig.keys.keyHeld = false; });
        if (c.shortcutLetGo > 0ms) {
            rig.hotKeys.deliverEvent(pushToTalk, platform::HotKeyService::EventKind::Pressed);
            rig.scheduler.after(c.shortcutLetGo, [&] {
                rig.hotKeys.deliverEvent(pushToTalk, platform::HotKeyService::EventKind::Released);
            });
        }
        rig.menuOpen = c.menuClosed > 0ms;
        rig.scheduler.after(c.menuClosed, [&] { rig.menuOpen = false; });

        rig.client.paste(QStringLiteral("dictated"));
        rig.at(c.keyPressedAt - 1ms);
        EXPECT_TRUE(rig.keys.strokes.empty());
        rig.at(c.keyPressedAt);
        EXPECT_EQ(rig.keys.strokes, (std::vector<Stroke>{{Qt::Key_V, Qt::ControlModifier}}));
        EXPECT_EQ(rig.clipboardAtKeyPress, QStringList{QStringLiteral("dictated")});
        EXPECT_EQ(log.transcriptionMessages().contains(QStringLiteral(
                      "Keys are still held 2 s after the paste was due; the paste key is pressed with the modifiers let go")),
                  c.keysLetGo == never);

        rig.at(c.keyPressedAt + 4s);
        EXPECT_EQ(rig.keys.strokes.size(), 1u);
        EXPECT_EQ(rig.pasteboard.contents(), original);
        EXPECT_TRUE(rig.notifications.added.empty());
    }
}

// A key held as the paste key goes out (pressed at that moment, or just
// after it, before the window has asked for the text) can keep the window
// from taking it: once the keys are let go, the key is pressed again, once,
// and never when the window has taken the text after all. A text that still
// does not land is shown in full, so that a later paste cannot take it away.
TEST_F(PasteClientTest, AKeyHeldAsThePasteKeyGoesOutHasItPressedAgainOnceLetGo)
{
    constexpr auto never = 1h;
    const QString toldInFull = QStringLiteral(
        "Copied text to clipboard but the application in front didn't take it. Paste it by hand. "
        "What you said: “dictated”");
    const struct Case {
        const char* name;
        std::optional<std::chrono::milliseconds> keyDown;  // from the paste() call; none: with the first key press
        std::chrono::milliseconds keyUp;
        bool shortcut;  // the key held is Ondral's own (push-to-talk)
        // For each key press: when the window reads the text after it, if it does.
        std::vector<std::optional<std::chrono::milliseconds>> reads;
        std::optional<std::chrono::milliseconds> userCopies;
        std::vector<std::chrono::milliseconds> keyPressedAt;
        bool told;  // the text in full
    } cases[] = {
        {"pressed with the key, let go within a second", std::nullopt, 1000ms, false, {std::nullopt, 10ms},
         std::nullopt, {100ms, 3100ms}, false},
        {"push-to-talk pressed just after the key, held five seconds", 130ms, 5000ms, true, {std::nullopt, 10ms},
         std::nullopt, {100ms, 5000ms}, false},
        {"the window takes it all the same", std::nullopt, 1000ms, false, {10ms}, std::nullopt, {100ms}, false},
        {"the window takes it late, the keys still held", std::nullopt, 5000ms, true, {3400ms}, std::nullopt,
         {100ms}, false},
        {"the second press does not land either", std::nullopt, 1000ms, false, {std::nullopt, std::nullopt},
         std::nullopt, {100ms, 3100ms}, true},
        {"a stuck key, and the window never takes it", 0ms, never, false, {std::nullopt, std::nullopt},
         std::nullopt, {2100ms, 7100ms}, true},
        {"the user copies something while the key waits to go out again", std::nullopt, 5000ms, true,
         {std::nullopt, 10ms}, 4000ms, {100ms, 5100ms}, false},
        {"the user copies something meanwhile, and the second press does not land either", std::nullopt, 5000ms,
         true, {std::nullopt, std::nullopt}, 4000ms, {100ms, 5100ms}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PasteRig rig(settings);
        const PasteboardContents original = richContents(QStringLiteral("user's own"));
        rig.pasteboard.setContents(original);
        const PasteboardContents copied = richContents(QStringLiteral("copied meanwhile"));
        constexpr std::uint32_t pushToTalk = 2;
        const auto keyDown = [&] {
            rig.keys.keyHeld = true;
            if (c.shortcut)
                rig.hotKeys.deliverEvent(pushToTalk, platform::HotKeyService::EventKind::Pressed);
        };
        std::vector<platform::ScheduledTaskHandle> user;
        if (c.keyDown)
            user.push_back(rig.scheduler.after(*c.keyDown, keyDown));
        user.push_back(rig.scheduler.after(c.keyUp, [&] {
            rig.keys.keyHeld = false;
            if (c.shortcut)
                rig.hotKeys.deliverEvent(pushToTalk, platform::HotKeyService::EventKind::Released);
        }));
        if (c.userCopies)
            user.push_back(rig.scheduler.after(*c.userCopies, [&] { rig.pasteboard.setContents(copied); }));
        rig.keys.onPost = [&] {
            const std::size_t press = rig.keys.strokes.size() - 1;
            if (press == 0 && !c.keyDown)
                keyDown();
            if (press < c.reads.size() && c.reads[press])
                rig.scheduler.after(*c.reads[press], [&] { rig.pasteboard.handOver(); });
        };

        rig.client.paste(QStringLiteral("dictated"));
        for (std::size_t press = 0; press < c.keyPressedAt.size(); ++press) {
            rig.at(c.keyPressedAt[press] - 1ms);
            EXPECT_EQ(rig.keys.strokes.size(), press) << "press " << press;
            rig.at(c.keyPressedAt[press]);
            EXPECT_EQ(rig.keys.strokes.size(), press + 1) << "press " << press;
            EXPECT_EQ(rig.pasteboard.string(), QStringLiteral("dictated"));
        }
        rig.at(std::max(c.keyPressedAt.back(), c.keyUp == never ? 0ms : c.keyUp) + 4s);
        EXPECT_EQ(rig.keys.strokes.size(), c.keyPressedAt.size());
        for (const platform::ScheduledTaskHandle& task : user)
            task->cancel();
        EXPECT_EQ(rig.scheduler.pendingCount(), 0u) << "the paste still waits or watches";
        if (c.told) {
            ASSERT_EQ(rig.notifications.added.size(), 1u);
            EXPECT_EQ(rig.notifications.added[0].title, QStringLiteral("Ondral couldn't paste the text"));
            EXPECT_EQ(rig.notifications.added[0].body, toldInFull);
            // A text that was not pasted stays, for the user to paste by hand.
            EXPECT_EQ(rig.pasteboard.contents(), PasteboardContents::fromString(QStringLiteral("dictated")));
        } else {
            EXPECT_TRUE(rig.notifications.added.empty());
            EXPECT_EQ(rig.pasteboard.contents(), c.userCopies ? copied : original);
        }
    }
}

// Another program copies something while the text waits for Ondral's menu
// to close or for the keys to be let go: the paste key must paste the text,
// not that copy, which comes back after the turn, with the restore on or off.
// The clipboard is read before the key goes out (its owner may be slow): a
// clipboard manager holding the same text is pasted from as it is. Taken
// again once the text is back on it, the clipboard is left alone, and the
// text is shown instead of pasted.
TEST_F(PasteClientTest, WhatWasCopiedWhileTheTextWaitedIsNotPastedInItsPlace)
{
    const PasteboardContents dictated = PasteboardContents::fromString(QStringLiteral("dictated"));
    const PasteboardContents other = richContents(QStringLiteral("OTHERTEXT"));
    const PasteboardContents takenAgain = PasteboardContents::fromString(QStringLiteral("taken again"));
    const struct Case {
        const char* name;
        bool menu;  // the wait: Ondral's menu open, or push-to-talk held
        bool restore;
        PasteboardContents copied;
        bool readFails;
        bool copiedAgain;  // once the text is back on the clipboard
        bool keyGoesOut;
        PasteboardContents clipboardAfter;
    } cases[] = {
        {"menu open, restore on", true, true, other, false, false, true, other},
        {"menu open, restore off", true, false, other, false, false, true, other},
        {"push-to-talk held, restore on", false, true, other, false, false, true, other},
        {"push-to-talk held, restore off", false, false, other, false, false, true, other},
        {"a clipboard manager took the same text over", true, true, dictated, false, false, true, dictated},
        {"its owner does not answer the read", true, true, other, true, false, true, dictated},
        {"copied again before the key", true, true, other, false, true, false, takenAgain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log->clear();
        PasteRig rig(settings);
        settings.setRestoreClipboardAfterPaste(c.restore);
        rig.pasteboard.setContents(richContents(QStringLiteral("user's own")));
        constexpr std::uint32_t pushToTalk = 2;
        if (c.menu) {
            rig.menuOpen = true;
        } else {
            rig.keys.keyHeld = true;
            rig.hotKeys.deliverEvent(pushToTalk, platform::HotKeyService::EventKind::Pressed);
        }
        rig.scheduler.after(2s, [&] {
            rig.menuOpen = rig.keys.keyHeld = false;
            if (!c.menu)
                rig.hotKeys.deliverEvent(pushToTalk, platform::HotKeyService::EventKind::Released);
        });

        rig.client.paste(QStringLiteral("dictated"));
        rig.pasteboard.holdsReads = true;
        rig.at(1s);
        rig.pasteboard.takeOver(c.copied);
        rig.at(2050ms);
        ASSERT_TRUE(rig.keys.strokes.empty()) << "the key went out before the clipboard was read";
        if (c.readFails)
            rig.pasteboard.answerRead(platform::PasteboardReadError(platform::PasteboardReadError::Kind::NoAnswer));
        else
            rig.pasteboard.answerRead();
        rig.pasteboard.holdsReads = false;
        if (c.copiedAgain) {
            EXPECT_EQ(rig.pasteboard.string(), QStringLiteral("dictated"));
            rig.pasteboard.takeOver(takenAgain);
        }
        rig.at(6s);

        EXPECT_EQ(rig.keys.strokes.size(), c.keyGoesOut ? 1u : 0u);
        if (c.keyGoesOut) {
            EXPECT_EQ(rig.clipboardAtKeyPress, QStringList{QStringLiteral("dictated")});
        }
        EXPECT_EQ(rig.pasteboard.contents(), c.clipboardAfter);
        EXPECT_EQ(rig.scheduler.pendingCount(), 0u);
        if (c.copiedAgain) {
            ASSERT_EQ(rig.notifications.added.size(), 1u);
            EXPECT_EQ(rig.notifications.added[0].title, QStringLiteral("Ondral couldn't paste the text"));
            EXPECT_EQ(rig.notifications.added[0].body,
                      ClipboardPasteClient::kClipboardTakenBody + QStringLiteral(" What you said: “dictated”"));
        } else {
            EXPECT_TRUE(rig.notifications.added.empty());
        }
        if (c.readFails) {
            EXPECT_EQ(log.transcriptionMessages().filter(QStringLiteral("did not answer in time")).size(), 1)
                << log.transcriptionMessages().join(QLatin1Char('\n')).toStdString();
        }
    }
}

// The window does not ask for the text within 3 s and the clipboard no
// longer holds it: the user is shown the text, unless a clipboard manager
// holds the same text, which it most likely handed to the window.
TEST_F(PasteClientTest, ATextNotAskedForAfterTheClipboardChangedIsShown)
{
    for (const bool sameText : {false, true}) {
        SCOPED_TRACE(sameText ? "a clipboard manager holds the same text" : "another program copied something");
        PasteRig rig(settings);
        rig.readsAfter.reset();
        rig.pasteboard.setContents(richContents(QStringLiteral("user's own")));
        const PasteboardContents copied =
            sameText ? PasteboardContents::fromString(QStringLiteral("dictated")) : richContents(QStringLiteral("OTHERTEXT"));

        rig.client.paste(QStringLiteral("dictated"));
        rig.at(1s);
        ASSERT_EQ(rig.keys.strokes.size(), 1u);
        rig.pasteboard.takeOver(copied);
        rig.at(3099ms);
        EXPECT_TRUE(rig.notifications.added.empty());
        rig.at(3100ms);

        if (sameText) {
            EXPECT_TRUE(rig.notifications.added.empty());
        } else {
            ASSERT_EQ(rig.notifications.added.size(), 1u);
            EXPECT_EQ(rig.notifications.added[0].title, QStringLiteral("Ondral couldn't paste the text"));
            EXPECT_EQ(rig.notifications.added[0].body, ClipboardPasteClient::kNotPastedClipboardChangedBody +
                                                            QStringLiteral(" What you said: “dictated”"));
        }
        EXPECT_EQ(rig.pasteboard.contents(), copied);
        EXPECT_EQ(rig.keys.strokes.size(), 1u);
        EXPECT_EQ(rig.scheduler.pendingCount(), 0u);
    }
}

// A paste that follows one waiting for the keyboard takes its turn after it.
TEST_F(PasteClientTest, APasteWaitingForTheKeyboardKeepsItsTurn)
{
    const PasteboardContents original = richContents(QStringLiteral("user's own"));
    pasteboard.setContents(original);
    keys.keyHeld = true;
    rig.hotKeys.deliverEvent(2, platform::HotKeyService::EventKind::Pressed);

    client.paste(QStringLiteral("first"));
    rig.at(3s);
    client.paste(QStringLiteral("second"));
    rig.at(6s);
    EXPECT_TRUE(keys.strokes.empty());
    keys.keyHeld = false;
    rig.hotKeys.deliverEvent(2, platform::HotKeyService::EventKind::Released);
    rig.at(8s);

    EXPECT_EQ(rig.clipboardAtKeyPress, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    EXPECT_EQ(pasteboard.contents(), original);
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    EXPECT_TRUE(notifications.added.empty());
}

TEST_F(PasteClientTest, DoesNotOverwriteWhatTheUserCopiedBeforeTheRestore)
{
    pasteboard.setContents(richContents(QStringLiteral("old")));
    client.paste(QStringLiteral("dictated"));
    rig.at(300ms);
    const PasteboardContents copiedMeanwhile = richContents(QStringLiteral("copied meanwhile"));
    pasteboard.setContents(copiedMeanwhile);
    rig.at(2s);
    EXPECT_EQ(pasteboard.contents(), copiedMeanwhile);

    // The next dictation restores what the user copied, not the older clipboard.
    client.paste(QStringLiteral("next"));
    rig.at(3s);
    EXPECT_EQ(pasteboard.contents(), copiedMeanwhile);
}

TEST_F(PasteClientTest, WithoutXTestLeavesTheTextAndNotifiesEachTime)
{
    rig.accessibility.trusted = false;
    pasteboard.setContents(richContents(QStringLiteral("user's own")));

    client.paste(QStringLiteral("dictated"));
    rig.at(100ms);
    ASSERT_EQ(notifications.added.size(), 1u);
    client.paste(QStringLiteral("dictated again"));
    rig.at(10s);

    EXPECT_TRUE(keys.strokes.empty());
    EXPECT_EQ(pasteboard.contents(), PasteboardContents::fromString(QStringLiteral("dictated again")));
    ASSERT_EQ(notifications.added.size(), 2u);
    for (const auto& [n, text] : {std::pair(notifications.added[0], "dictated"),
                                   std::pair(notifications.added[1], "dictated again")}) {
        // What is missing on this desktop, and what to do now; and the text,
        // which the next one took off the clipboard.
        EXPECT_EQ(n.title, QStringLiteral("Ondral can't paste on this display"));
        EXPECT_EQ(n.body, QStringLiteral("Copied text to clipboard: paste it yourself. Pasting for you needs an X11 "
                                         "session with the XTEST extension. What you said: “%1”")
                              .arg(QString::fromUtf8(text)));
        EXPECT_TRUE(uuidFromString(n.identifier).has_value()) << n.identifier.toStdString();
    }
    EXPECT_NE(notifications.added[0].identifier, notifications.added[1].identifier);
    EXPECT_EQ(scheduler.pendingCount(), 0u);  // nothing else is opened later
    EXPECT_EQ(log.transcriptionMessages().size(), 2);
}

// A turn starts with the copy of the clipboard, which another application
// may take its time to hand over: the text goes on the clipboard, and the
// key is pressed, only once the copy is made; a paste that follows waits its
// turn. What the copy holds comes back at the end, and the log names what it
// lacks; a copy that fails leaves the dictated text on the clipboard at the
// end (nothing to put back), and the log says why.
TEST_F(PasteClientTest, TheTurnWaitsForTheCopyOfTheClipboard)
{
    const PasteboardContents original = richContents(QStringLiteral("user's own"));
    PasteboardContents withoutHtml = original;
    withoutHtml.items.removeAt(1);
    const struct Case {
        const char* name;
        PasteboardContents copied;
        QList<PasteboardCopy::Missing> missing;
        bool fails;
        PasteboardContents clipboardAfter;
        QStringList logged;
    } cases[] = {
        {"the copy is made", original, {}, false, original, {}},
        {"the copy lacks a format",
         withoutHtml,
         {{QStringLiteral("text/html"), PasteboardCopy::Reason::NotSent}},
         false,
         withoutHtml,
         {QStringLiteral("The clipboard was backed up without text/html (its owner did not send it in time); the "
                         "rest is restored after the paste")}},
        {"the copy fails",
         original,
         {},
         true,
         PasteboardContents::fromString(QStringLiteral("second")),
         {QStringLiteral("The clipboard could not be backed up (The clipboard's owner did not answer in time); it is "
                         "not restored after the paste")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log->clear();
        PasteRig rig(settings);
        rig.pasteboard.setContents(c.copied);
        rig.pasteboard.missing = c.missing;
        rig.pasteboard.holdsReads = true;

        rig.client.paste(QStringLiteral("first"));
        rig.client.paste(QStringLiteral("second"));
        rig.scheduler.advance(5s);
        EXPECT_EQ(rig.pasteboard.contents(), c.copied);
        EXPECT_TRUE(rig.keys.strokes.empty());

        if (c.fails)
            rig.pasteboard.answerRead(platform::PasteboardReadError(platform::PasteboardReadError::Kind::NoAnswer));
        else
            rig.pasteboard.answerRead();
        rig.scheduler.advance(5s);
        EXPECT_EQ(rig.clipboardAtKeyPress, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
        EXPECT_EQ(rig.pasteboard.contents(), c.clipboardAfter);
        EXPECT_EQ(rig.scheduler.pendingCount(), 0u);
        EXPECT_TRUE(rig.notifications.added.empty());
        EXPECT_EQ(log.transcriptionMessages(), c.logged);
    }
}

// Ondral quits while a text waits to be pasted: it goes out at once, whatever
// keys are held (Ondral's own shortcut is suspended, so its grab no longer
// takes the chord), and the quit waits until the window in front has taken
// it. A text that cannot be pasted then would go with the clipboard: the
// notification shows it.
TEST_F(PasteClientTest, QuittingPastesWhatWaitsAtOnceOrShowsIt)
{
    const QString notPasted = QStringLiteral("Ondral quit before it could paste the text. What you said: “dictated”");
    const struct Case {
        const char* name;
        bool shortcutHeld;  // Ondral's own, besides other keys
        bool trusted;
        bool applicationReads;
        std::chrono::milliseconds quitAt;  // from the paste() call
        std::optional<std::chrono::milliseconds> keyPressedAt;
        std::chrono::milliseconds quitEndsAt;
        QString told;
    } cases[] = {
        {"the toggle's keys held", true, true, true, 1000ms, 1050ms, 1550ms, {}},
        {"modifiers held", false, true, true, 1000ms, 1050ms, 1550ms, {}},
        {"before the key was due", false, true, true, 50ms, 100ms, 600ms, {}},
        {"the window in front never takes it", true, true, false, 1000ms, 1050ms, 4050ms, notPasted},
        {"no XTEST", false, false, true, 50ms, std::nullopt, 100ms, notPasted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PasteRig rig(settings);
        if (!c.applicationReads)
            rig.readsAfter.reset();
        rig.accessibility.trusted = c.trusted;
        const PasteboardContents original = richContents(QStringLiteral("user's own"));
        rig.pasteboard.setContents(original);
        rig.keys.keyHeld = true;
        if (c.shortcutHeld)
            rig.hotKeys.deliverEvent(2, platform::HotKeyService::EventKind::Pressed);
        rig.client.paste(QStringLiteral("dictated"));
        rig.at(c.quitAt);
        ASSERT_TRUE(rig.keys.strokes.empty());

        const QFuture<void> quit = rig.client.finishBeforeQuit(10s);
        if (c.keyPressedAt) {
            rig.at(*c.keyPressedAt - 1ms);
            EXPECT_TRUE(rig.keys.strokes.empty());
            rig.at(*c.keyPressedAt);
            EXPECT_EQ(rig.keys.strokes, (std::vector<Stroke>{{Qt::Key_V, Qt::ControlModifier}}));
            EXPECT_FALSE(rig.hotKeys.isHotKeyHeld());
            EXPECT_EQ(rig.hotKeys.isSuspended(), c.shortcutHeld) << "only a shortcut held is suspended";
        }
        EXPECT_TRUE(rig.finishesAt(quit, c.quitEndsAt)) << "it waits for the end of the turn";
        if (c.told.isEmpty()) {
            EXPECT_TRUE(rig.notifications.added.empty());
            EXPECT_EQ(rig.pasteboard.contents(), original) << "the user's clipboard comes back";
        } else {
            ASSERT_EQ(rig.notifications.added.size(), 1u);
            EXPECT_EQ(rig.notifications.added[0].title, "Your dictation was not pasted");
            EXPECT_EQ(rig.notifications.added[0].body, c.told);
        }
    }
}

// Ondral quits while the copy of the clipboard waits for its owner: the text
// is pasted at once, without the copy, and so is the one queued behind it;
// the quit ends after them though the owner never answers. Nothing is put
// back, and the log says why.
TEST_F(PasteClientTest, AQuitDoesNotWaitForTheCopyOfTheClipboard)
{
    pasteboard.setContents(richContents(QStringLiteral("user's own")));
    pasteboard.holdsReads = true;
    client.paste(QStringLiteral("first"));
    client.paste(QStringLiteral("second"));
    rig.at(1s);
    ASSERT_TRUE(keys.strokes.empty());

    const QFuture<void> quit = client.finishBeforeQuit(10s);
    EXPECT_TRUE(pasteboard.readCanceled());
    rig.at(1100ms);
    EXPECT_EQ(rig.clipboardAtKeyPress, QStringList{QStringLiteral("first")});
    EXPECT_TRUE(rig.finishesAt(quit, 2200ms));
    EXPECT_EQ(rig.clipboardAtKeyPress, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    EXPECT_EQ(pasteboard.contents(), PasteboardContents::fromString(QStringLiteral("second")));
    EXPECT_TRUE(notifications.added.empty());
    EXPECT_EQ(log.transcriptionMessages().filter(QStringLiteral("backed up")),
              QStringList{QStringLiteral("The clipboard could not be backed up (Ondral quits and does not wait for "
                                         "the clipboard's owner); it is not restored after the paste")});
}

// The quit has a time for the pastes: what is not pasted by then, the
// text of the turn under way unless the window has taken it and those
// queued behind it, is shown in a notification each, and the quit ends.
TEST_F(PasteClientTest, WhatTheQuitHadNoTimeToPasteIsShown)
{
    const struct Case {
        const char* name;
        std::optional<std::chrono::milliseconds> readsAfter;
        std::chrono::milliseconds within;
        std::size_t keysPressed;
        QStringList shown;
        PasteboardContents clipboardAfter;
    } cases[] = {
        // The first is given up on after 3 s as at any time, the second by the quit.
        {"the window takes none", std::nullopt, 5s, 2, {"first", "second", "third", "fourth"},
         PasteboardContents::fromString(QStringLiteral("second"))},
        {"the time is up after the window took the first", 10ms, 300ms, 1, {"second", "third", "fourth"},
         richContents(QStringLiteral("user's own"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PasteRig rig(settings);
        rig.readsAfter = c.readsAfter;
        rig.pasteboard.setContents(richContents(QStringLiteral("user's own")));
        for (const char* text : {"first", "second", "third", "fourth"})
            rig.client.paste(QString::fromUtf8(text));

        const QFuture<void> quit = rig.client.finishBeforeQuit(c.within);
        EXPECT_TRUE(rig.finishesAt(quit, c.within));

        EXPECT_EQ(rig.keys.strokes.size(), c.keysPressed);
        QStringList shown;
        for (const platform::UserNotification& notice : rig.notifications.added) {
            EXPECT_EQ(notice.title, ClipboardPasteClient::kQuitNotPastedTitle);
            shown << notice.body;
        }
        QStringList expected;
        for (const QString& text : c.shown)
            expected << ClipboardPasteClient::quitNotPastedBody(text);
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(rig.pasteboard.contents(), c.clipboardAfter);
        EXPECT_EQ(rig.scheduler.pendingCount(), 0u);
    }
}

// Texts queued behind each other are all pasted before the quit ends;
// with nothing to paste, it ends at once.
TEST_F(PasteClientTest, QuittingPastesEveryTextInItsTurn)
{
    EXPECT_TRUE(client.finishBeforeQuit(10s).isFinished());

    PasteRig rig(settings);
    rig.keys.keyHeld = true;
    rig.client.paste(QStringLiteral("first"));
    rig.client.paste(QStringLiteral("second"));
    const QFuture<void> quit = rig.client.finishBeforeQuit(10s);
    rig.at(900ms);
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(quit.isFinished());
    rig.at(2s);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(quit.isFinished());
    EXPECT_EQ(rig.clipboardAtKeyPress, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
}

TEST_F(PasteClientTest, ADestroyedClientDoesNothingMore)
{
    const struct {
        const char* name;
        bool copying;
        bool keyHeld;
    } cases[] = {
        {"while copying the clipboard", true, false},
        {"while waiting for the key press", false, false},
        {"while waiting for the user to let go of a key", false, true},
    };
    for (const auto& [name, copying, keyHeld] : cases) {
        SCOPED_TRACE(name);
        platform::fake::FakePasteboard board;
        board.setContents(richContents(QStringLiteral("user's own")));
        board.holdsReads = copying;
        keys.keyHeld = keyHeld;
        {
            ClipboardPasteClient shortLived{settings, {board, keys, rig.accessibility, notifications, scheduler, rig.workspace,
                                                      rig.hotKeys}};
            shortLived.paste(QStringLiteral("dictated"));
            scheduler.advance(keyHeld ? 500ms : 0ms);
        }
        keys.keyHeld = false;
        if (copying) {
            EXPECT_TRUE(board.readCanceled());
            board.answerRead();
            EXPECT_EQ(board.writes, 1);
        }
        scheduler.advance(1s);
        EXPECT_TRUE(keys.strokes.empty());
    }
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

// Each kind of content is copied once: of the encodings of one image only
// PNG, of the plain text only its own form.
TEST(QtPasteboard, CopiesEachKindOfContentOnce)
{
    const QByteArray png = pngOf(QImage(4, 4, QImage::Format_ARGB32));
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("image/bmp"), "BMbitmap");
    mime->setData(QStringLiteral("text/plain"), "plain");
    mime->setData(QStringLiteral("text/plain;charset=utf-8"), "plain");
    mime->setData(QStringLiteral("image/png"), png);
    mime->setData(QStringLiteral("text/html"), "<b>plain</b>");
    mime->setData(QStringLiteral("image/jpeg"), "JFIF");
    mime->setData(QStringLiteral("text/uri-list"), "file:///tmp/a\r\n");
    mime->setData(QStringLiteral("application/x-ondral-test"), "custom");
    QGuiApplication::clipboard()->setMimeData(mime);

    EXPECT_EQ(platform::QtPasteboard().contents(), (PasteboardContents{{
                                                       {QStringLiteral("text/plain"), "plain"},
                                                       {QStringLiteral("image/png"), png},
                                                       {QStringLiteral("text/html"), "<b>plain</b>"},
                                                       {QStringLiteral("text/uri-list"), "file:///tmp/a\r\n"},
                                                       {QStringLiteral("application/x-ondral-test"), "custom"},
                                                   }}));
}

// What this process puts on the clipboard tells of every request another
// application makes for it, on a later turn of the event loop; its own
// reads do not count.
TEST(QtPasteboard, TellsWhenTheContentsAreHandedOver)
{
    platform::QtPasteboard pasteboard;
    int handedOver = 0;
    pasteboard.setContents(PasteboardContents::fromString(QStringLiteral("dictated")), [&] { ++handedOver; });
    EXPECT_EQ(pasteboard.string(), QStringLiteral("dictated"));
    EXPECT_EQ(pasteboard.contents(), PasteboardContents::fromString(QStringLiteral("dictated")));
    QCoreApplication::processEvents();
    EXPECT_EQ(handedOver, 0);

    // In-process, the clipboard's own data object is what a requester reads.
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("text/plain")), QByteArray("dictated"));
    EXPECT_EQ(handedOver, 0) << "told from inside the request";
    QCoreApplication::processEvents();
    EXPECT_EQ(handedOver, 1);
}

TEST(Accessibility, IsNotTrustedWithoutAnX11Display)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
    EXPECT_FALSE(platform::Accessibility::system().isProcessTrusted());
}

}  // namespace
