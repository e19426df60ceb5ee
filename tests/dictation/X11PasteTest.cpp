// Real pastes: the dictated text reaches another X client's text field
// through the clipboard and XTest, and that client's own clipboard comes back
// afterwards.
#include "dictation/PasteClient.h"

#include "core/AppSettings.h"
#include "platform/Accessibility.h"
#include "platform/InMemoryUserDefaults.h"
#include "platform/KeyEventPoster.h"
#include "platform/fake/FakeLoginItems.h"
#include "platform/fake/ForwardingPasteboard.h"
#include "platform/fake/RecordingUserNotificationCenter.h"
#include "platform/linux/X11Display.h"

#include "dictation/PasteTargetProcess.h"
#include "dictation/ScriptedClipboardOwner.h"
#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "support/XcbAtom.h"

#include <QClipboard>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMap>
#include <QMimeData>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

using namespace ondral;
using namespace std::chrono_literals;

namespace {

void fakeKey(KeySym sym, bool down)
{
    Display* display = platform::qtX11Display();
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, sym), down, CurrentTime);
    XFlush(display);
}

// Whether the X server takes the key as held down.
bool isDown(KeySym sym)
{
    Display* display = platform::qtX11Display();
    char keymap[32] = {};
    XQueryKeymap(display, keymap);
    const KeyCode code = XKeysymToKeycode(display, sym);
    return (keymap[code / 8] >> (code % 8)) & 1;
}

const QString kUsersOwn = QStringLiteral("the user's own ✓");

// Waits until this process sees what another client put on the clipboard a
// moment ago. It learns of the new owner from an X event of its own, and
// until it has handled that event its idea of the server's time is older than
// the new owner's: the server ignores its claim on the clipboard (Qt takes it
// at the time of the last event it handled), and the other client pastes its
// own text. A dictation never follows a copy that closely; the tests' other
// client answers "owned" sooner than that event arrives.
bool seesTheOtherClientsClipboard(const QString& format)
{
    return test::waitUntil([&] {
        const QClipboard* clipboard = QGuiApplication::clipboard();
        const QMimeData* mime = clipboard->mimeData();
        return !clipboard->ownsClipboard() && mime && mime->formats().contains(format);
    });
}

// How long the application waits for a clipboard owner to answer at all. A
// main loop that waited for an owner that never answers would stand still at
// least that long; a free one stands still for a small part of it, even on a
// busy machine under the sanitizers.
constexpr auto kAnswerTimeout = platform::QtPasteboard::kAnswerTimeout;

// The longest the main loop went without a turn while it lived.
class MainLoopWatch {
public:
    MainLoopWatch()
    {
        clock_.start();
        QObject::connect(&ticks_, &QTimer::timeout, [this] {
            longest_ = std::max(longest_, clock_.elapsed() - last_);
            last_ = clock_.elapsed();
        });
        ticks_.start(5);
    }
    // Up to now: a stall that has just ended has had no tick after it yet.
    std::chrono::milliseconds longestGap() const
    {
        return std::chrono::milliseconds(std::max(longest_, clock_.elapsed() - last_));
    }

private:
    QElapsedTimer clock_;
    QTimer ticks_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

// Microseconds of the monotonic clock, on which the paste target gives its times too.
qint64 monotonicMicroseconds()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// When the main loop turned while it lived. On a busy machine the X server,
// which the main loop waits for now and then, can hold it up for any length
// of time: a wait for another client shows as no turn at all while that
// client sits on an answer.
class MainLoopTurns {
public:
    MainLoopTurns()
    {
        QObject::connect(&ticks_, &QTimer::timeout, [this] { turns_.push_back(monotonicMicroseconds()); });
        ticks_.start(5);
    }
    bool turnedBetween(qint64 begin, qint64 end) const
    {
        return std::any_of(turns_.begin(), turns_.end(), [&](qint64 turn) { return begin < turn && turn < end; });
    }

private:
    QTimer ticks_;
    std::vector<qint64> turns_;
};

// The spans in which the paste target sat on an answer ("answered <begin>-<end> ...").
std::vector<std::pair<qint64, qint64>> answerSpans(const std::optional<QString>& line)
{
    std::vector<std::pair<qint64, qint64>> spans;
    const QStringList words = line.value_or(QString()).split(QLatin1Char(' '));
    for (qsizetype i = 1; words.front() == QStringLiteral("answered") && i < words.size(); ++i) {
        const QStringList ends = words[i].split(QLatin1Char('-'));
        spans.emplace_back(ends.front().toLongLong(), ends.back().toLongLong());
    }
    return spans;
}

// Another X client that takes the clipboard and then never answers a request.
class StuckOwner {
public:
    StuckOwner() : connection_(xcb_connect(nullptr, nullptr)), window_(xcb_generate_id(connection_))
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        xcb_create_window(connection_, 0, window_, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        clipboard_ = test::atom(connection_, "CLIPBOARD");
        xcb_set_selection_owner(connection_, window_, clipboard_, XCB_CURRENT_TIME);
        ownsClipboard();  // the server has seen the request
    }
    ~StuckOwner() { xcb_disconnect(connection_); }

    bool ownsClipboard() const
    {
        xcb_get_selection_owner_reply_t* reply =
            xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, clipboard_), nullptr);
        const bool owns = reply && reply->owner == window_;
        std::free(reply);
        return owns;
    }

private:
    xcb_connection_t* connection_;
    xcb_window_t window_;
    xcb_atom_t clipboard_ = XCB_ATOM_NONE;
};

// The application's clipboard, which the stuck owner takes as soon as the
// dictated text has been handed over, before the turn can end.
class TakenAfterTheHandOver final : public platform::fake::ForwardingPasteboard {
public:
    void setContents(const platform::PasteboardContents& contents, HandedOver onHandedOver = {}) override
    {
        if (!onHandedOver)
            return ForwardingPasteboard::setContents(contents);
        ForwardingPasteboard::setContents(contents, [this, onHandedOver] {
            if (!stuck)
                stuck.emplace();
            onHandedOver();
        });
    }

    std::optional<StuckOwner> stuck;
};

QString checksum(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(16));
}

class X11PasteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!platform::Accessibility::system().isProcessTrusted())
            GTEST_SKIP() << "needs an X11 display with XTEST (run through scripts/with-test-services.sh)";
        settings.setRestoreClipboardAfterPaste(true);
    }

    // Starts the application the paste goes into.
    bool start(test::PasteTarget& target)
    {
        EXPECT_EQ(target.next(), QStringLiteral("ready")) << "the paste target never got the keyboard focus";
        target.send("own-clipboard");
        return target.next() == QStringLiteral("owned") && seesTheOtherClientsClipboard(QStringLiteral("text/plain"));
    }

    bool restored() { return test::waitUntil([&] { return system.pasteboard.string() == kUsersOwn; }); }

    platform::InMemoryUserDefaults defaults;
    platform::fake::FakeLoginItems loginItems;
    AppSettings settings{defaults, loginItems, QStringLiteral("com.tessaro.Ondral")};
    platform::fake::RecordingUserNotificationCenter notifications;
    PasteServices system = PasteServices::system();
    ClipboardPasteClient client{settings, {system.pasteboard, system.keys, system.accessibility, notifications,
                                           system.scheduler, system.workspace, system.hotKeys}};
};

TEST_F(X11PasteTest, TypesIntoAnotherClientAndGivesItsClipboardBack)
{
    test::PasteTarget target;
    ASSERT_TRUE(start(target));

    // Alt stays down throughout, as a stuck key would: once the paste key has
    // waited for it long enough, it goes out with Alt let go, and Alt is
    // pressed again after it, as the user still holds it.
    fakeKey(XK_Alt_L, true);
    const QString dictated = QStringLiteral("héllo wörld – ünïcode ✓ 1");
    client.paste(dictated);
    EXPECT_EQ(target.waitForText(dictated).toStdString(), dictated.toStdString());
    EXPECT_TRUE(isDown(XK_Alt_L)) << "the keyboard is as the user holds it";
    EXPECT_FALSE(isDown(XK_Control_L));
    fakeKey(XK_Alt_L, false);

    ASSERT_TRUE(restored()) << "the clipboard was not restored";
    // The other client learns of the new clipboard owner through an X event of
    // its own, so its first look may still list the formats it saw before.
    const QMap<QString, QByteArray> original{
        {QStringLiteral("text/plain"), kUsersOwn.toUtf8()},
        {QStringLiteral("text/html"), QByteArray("<b>the user's own</b>")},
        {QStringLiteral("application/x-ondral-test"), QByteArray("\0\1\2custom", 9)},
    };
    QMap<QString, QByteArray> formats;
    test::waitUntil([&] {
        formats = target.readClipboard();
        return formats == original;
    });
    EXPECT_EQ(formats, original);
    EXPECT_TRUE(notifications.added.empty());
}

TEST_F(X11PasteTest, TwoPastesInQuickSuccessionArriveOnceEachInOrder)
{
    test::PasteTarget target;
    ASSERT_TRUE(start(target));

    client.paste(QStringLiteral("first "));
    test::waitUntil([] { return false; }, 50ms);
    client.paste(QStringLiteral("second"));
    EXPECT_EQ(target.waitForText(QStringLiteral("first second")), QStringLiteral("first second"));
    EXPECT_TRUE(restored());
    EXPECT_EQ(target.waitForText(QStringLiteral("first second")), QStringLiteral("first second"));
    EXPECT_TRUE(notifications.added.empty());
}

// An application that reads the clipboard only 1.2 s after the paste key
// still gets the dictation, not the clipboard put back after it.
TEST_F(X11PasteTest, ASlowApplicationGetsTheDictationNotTheUsersClipboard)
{
    test::PasteTarget target;
    ASSERT_TRUE(start(target));
    target.send("paste-after 1200");
    ASSERT_EQ(target.next(), QStringLiteral("delaying"));

    client.paste(QStringLiteral("dictated"));
    EXPECT_EQ(target.waitForText(QStringLiteral("dictated")), QStringLiteral("dictated"));
    EXPECT_TRUE(restored());
    EXPECT_TRUE(notifications.added.empty());
}

// A large image on another client's clipboard is copied in one encoding,
// not in each of the dozen the other client offers (each made anew for the
// asking, all while paste() waits), and the other client gets its image back.
TEST_F(X11PasteTest, AnImageOnTheClipboardIsCopiedOnceAndComesBack)
{
    test::PasteTarget target;
    ASSERT_EQ(target.next(), QStringLiteral("ready"));
    target.send("own-image");
    const std::optional<QString> owned = target.next();
    ASSERT_TRUE(owned && owned->startsWith(QStringLiteral("owned "))) << owned.value_or(QString()).toStdString();
    const QString checksum = owned->mid(6);
    ASSERT_TRUE(seesTheOtherClientsClipboard(QStringLiteral("image/png")));

    QElapsedTimer timer;
    timer.start();
    client.paste(QStringLiteral("dictated"));
    // For the record only: bench/ondral_paste_bench measures a release build.
    std::printf("paste() with a 1920x1080 image on the clipboard: %lld ms\n", static_cast<long long>(timer.elapsed()));
    EXPECT_EQ(target.waitForText(QStringLiteral("dictated")), QStringLiteral("dictated"));
    // The copy was made before the text went on the clipboard.
    target.send("served");
    EXPECT_EQ(target.next(), QStringLiteral("served image/png"));
    ASSERT_TRUE(test::waitUntil([&] { return system.pasteboard.contents().data(QStringLiteral("image/png")).has_value(); }));
    std::optional<QString> image;
    test::waitUntil([&] {
        target.send("read-image");
        image = target.next();
        return image == QStringLiteral("image 1920 1080 ") + checksum;
    });
    EXPECT_EQ(image, QStringLiteral("image 1920 1080 ") + checksum);
}

// An owner that takes its time over each format of a large clipboard (as
// an application encoding a large image does), longer than it is given to
// list them: paste() returns at once, the main loop keeps turning while the
// owner sits on each answer, the text is pasted once the copy is made, and
// the whole clipboard comes back, its largest format (sent in increments)
// byte for byte.
TEST_F(X11PasteTest, ASlowOwnerDoesNotHoldUpTheMainLoop)
{
    const auto answerTimeout = 1s;
    const auto answerTime = answerTimeout + 200ms;
    test::PasteTarget target;
    ASSERT_EQ(target.next(), QStringLiteral("ready"));
    target.send(QStringLiteral("serve-after %1").arg(answerTime.count()).toUtf8().constData());
    ASSERT_EQ(target.next(), QStringLiteral("serving slowly"));
    // More than the test X server's largest request (4 MiB): sent in increments.
    target.send("own-large 6");
    const std::optional<QString> owned = target.next();
    ASSERT_TRUE(owned && owned->startsWith(QStringLiteral("owned "))) << owned.value_or(QString()).toStdString();
    // The list of formats comes at once; each format is then waited for as
    // long as the application waits for one (and this test for anything).
    platform::QtPasteboard pasteboard(answerTimeout);
    ClipboardPasteClient patient{settings, {pasteboard, system.keys, system.accessibility, notifications,
                                            system.scheduler, system.workspace, system.hotKeys}};

    const MainLoopTurns turns;
    patient.paste(QStringLiteral("dictated"));
    const qint64 returned = monotonicMicroseconds();
    EXPECT_EQ(target.waitForText(QStringLiteral("dictated")), QStringLiteral("dictated"));
    target.send("served");
    EXPECT_EQ(target.next(), QStringLiteral("served text/plain text/html application/x-ondral-test"));
    target.send("answered");
    const auto answers = answerSpans(target.next());
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_LT(returned, answers.front().second) << "paste() waited for the owner's answer";
    for (const auto& [begin, end] : answers)
        EXPECT_TRUE(turns.turnedBetween(begin, end)) << "the main loop stood still while the owner sat on an answer";

    ASSERT_TRUE(restored()) << "the clipboard was not restored";
    const platform::PasteboardContents back = system.pasteboard.contents();
    EXPECT_EQ(back.data(QStringLiteral("text/html")), QByteArray("<b>the user's own</b>"));
    EXPECT_EQ(checksum(back.data(QStringLiteral("application/x-ondral-test")).value_or(QByteArray())), owned->mid(6));
    EXPECT_TRUE(notifications.added.empty());
}

// An owner that lists its formats and sends its text at once, then holds
// the rest back: the whole copy gets one bound of time, however many formats
// and increments the owner takes its time over. The paste waits no longer,
// what came in time is put back after it, and the log names each format left
// out and why; nothing of a large format cut off part way is kept.
TEST_F(X11PasteTest, AnOwnerHoldingFormatsBackGetsOneBoundForAllOfThem)
{
    using Format = test::ScriptedClipboardOwner::Format;
    constexpr std::chrono::milliseconds bound = 3s;
    // Late enough that a second one cannot come in time, early enough that
    // the first does on a busy machine.
    constexpr auto late = bound * 6 / 10;
    // For the key press, the paste and a busy machine.
    constexpr auto margin = 2s;
    const QString text = QStringLiteral("the owner's text ✓");
    const auto format = [](int n) { return QStringLiteral("application/x-ondral-%1").arg(n).toLatin1(); };
    const QString notSent = QStringLiteral("(its owner did not send it in time)");
    const QString notAsked = QStringLiteral("(not asked for: the time was up)");

    std::vector<Format> lateOnes;
    QStringList lateMissing{QString::fromLatin1(format(1)) + " " + notSent};
    for (int n = 0; n < 10; ++n) {
        lateOnes.push_back(Format::after(late, format(n), "late " + QByteArray::number(n)));
        if (n > 1)
            lateMissing << QString::fromLatin1(format(n)) + " " + notAsked;
    }
    const struct Case {
        const char* name;
        std::chrono::milliseconds bound;
        std::vector<Format> rest;  // after the text
        QList<platform::PasteboardContents::Item> kept;  // besides the text
        QStringList missing;
    } cases[] = {
        {"one format never answered", bound, {Format::never("text/html")}, {}, {"text/html " + notSent}},
        {"ten formats, each answered late", bound, lateOnes, {{format(0), "late 0"}}, lateMissing},
        {"a large format in slow increments",
         bound,
         {Format::inIncrements(40, bound / 10, "application/x-ondral-large", QByteArray(40 * 1024, 'x')),
          Format::atOnce("text/html", "<b>html</b>")},
         {},
         {"application/x-ondral-large (its owner had not sent all of it in time)", "text/html " + notAsked}},
        {"a format refused",
         bound,
         {Format::refused("text/html"), Format::atOnce("application/x-ondral-test", "custom")},
         {{"application/x-ondral-test", "custom"}},
         {"text/html (its owner refused it)"}},
        {"one format never answered, within the application's own bound",
         platform::QtPasteboard::kDataTimeout,
         {Format::never("text/html")},
         {},
         {"text/html " + notSent}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::PasteTarget target;
        ASSERT_EQ(target.next(), QStringLiteral("ready"));
        std::vector<Format> formats{Format::atOnce("UTF8_STRING", text.toUtf8())};
        formats.insert(formats.end(), c.rest.begin(), c.rest.end());
        const test::ScriptedClipboardOwner owner(formats);
        ASSERT_TRUE(seesTheOtherClientsClipboard(QStringLiteral("text/plain")));
        test::LogCapture log;
        platform::QtPasteboard pasteboard(platform::QtPasteboard::kAnswerTimeout, c.bound);
        ClipboardPasteClient bounded{settings, {pasteboard, system.keys, system.accessibility, notifications,
                                                system.scheduler, system.workspace, system.hotKeys}};

        QElapsedTimer timer;
        timer.start();
        bounded.paste(QStringLiteral("dictated"));
        EXPECT_EQ(target.waitForText(QStringLiteral("dictated"), c.bound + margin), QStringLiteral("dictated"));
        EXPECT_LT(timer.elapsed(), (c.bound + margin).count());

        platform::PasteboardContents kept = platform::PasteboardContents::fromString(text);
        kept.items += c.kept;
        EXPECT_TRUE(test::waitUntil([&] { return system.pasteboard.contents() == kept; }))
            << system.pasteboard.contents().items.size() << " formats put back";
        EXPECT_TRUE(log.transcriptionMessages().contains(QStringLiteral("The clipboard was backed up without %1; the "
                                                                        "rest is restored after the paste")
                                                             .arg(c.missing.join(QStringLiteral(", ")))))
            << log.transcriptionMessages().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(notifications.added.empty());
    }
}

// An owner that never answers holds the paste up for the answer timeout
// only, while the main loop keeps turning; nothing is put back over the
// dictated text afterwards, and the log says why.
TEST_F(X11PasteTest, AStuckOwnerHoldsThePasteUpOnlyUntilTheTimeout)
{
    test::PasteTarget target;
    ASSERT_EQ(target.next(), QStringLiteral("ready"));
    const StuckOwner stuck;
    test::LogCapture log;

    MainLoopWatch watch;
    QElapsedTimer timer;
    timer.start();
    client.paste(QStringLiteral("dictated"));
    EXPECT_EQ(target.waitForText(QStringLiteral("dictated")), QStringLiteral("dictated"));
    EXPECT_GE(timer.elapsed(), kAnswerTimeout.count());
    EXPECT_LT(watch.longestGap(), kAnswerTimeout);

    // Past the end of the turn (0.5 s after the key press).
    test::waitUntil([] { return false; }, 700ms);
    EXPECT_EQ(system.pasteboard.contents(), platform::PasteboardContents::fromString(QStringLiteral("dictated")));
    EXPECT_TRUE(log.transcriptionMessages().contains(
        QStringLiteral("The clipboard could not be backed up (The clipboard's owner did not answer in time); "
                       "it is not restored after the paste")))
        << log.transcriptionMessages().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(notifications.added.empty());
}

// Another client copies something during the turn and then answers no
// request (a stuck or busy application): at the end of the turn the main
// loop keeps turning, and nothing is put back over that client's clipboard.
TEST_F(X11PasteTest, AClipboardTakenDuringTheTurnIsLeftAloneWithoutWaitingForItsOwner)
{
    test::PasteTarget target;
    ASSERT_TRUE(start(target));
    test::LogCapture log;
    TakenAfterTheHandOver pasteboard;
    ClipboardPasteClient taken{settings, {pasteboard, system.keys, system.accessibility, notifications,
                                          system.scheduler, system.workspace, system.hotKeys}};

    MainLoopWatch watch;
    taken.paste(QStringLiteral("dictated"));
    EXPECT_EQ(target.waitForText(QStringLiteral("dictated")), QStringLiteral("dictated"));
    const QString notRestored =
        QStringLiteral("Clipboard changed since the paste; the previous clipboard is not restored");
    EXPECT_TRUE(test::waitUntil([&] { return log.transcriptionMessages().contains(notRestored); }))
        << log.transcriptionMessages().join(QLatin1Char('\n')).toStdString();
    EXPECT_LT(watch.longestGap(), kAnswerTimeout);
    ASSERT_TRUE(pasteboard.stuck);
    EXPECT_TRUE(pasteboard.stuck->ownsClipboard());
    EXPECT_TRUE(notifications.added.empty());
}

// A terminal emulator in front gets its own paste key: Ctrl+V would type a
// control character there.
TEST_F(X11PasteTest, TerminalsGetTheirOwnPasteKey)
{
    Display* display = platform::qtX11Display();
    const Atom activeWindow = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    for (const char* kind : {"xterm", "modern"}) {
        SCOPED_TRACE(kind);
        test::PasteTarget target({QStringLiteral("--class"), kind == QLatin1String("xterm") ? "XTerm" : "kitty",
                                  QStringLiteral("--terminal"), QString::fromLatin1(kind)});
        ASSERT_TRUE(start(target));
        // No window manager runs on the test display: name the active window as one would.
        target.send("window");
        const std::optional<QString> window = target.next();
        ASSERT_TRUE(window && window->startsWith(QStringLiteral("window ")));
        const ::Window id = window->mid(7).toULong();
        XChangeProperty(display, DefaultRootWindow(display), activeWindow, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&id), 1);
        XSync(display, False);

        client.paste(QStringLiteral("ls -l"));
        EXPECT_EQ(target.waitForText(QStringLiteral("ls -l")), QStringLiteral("ls -l"));
        EXPECT_TRUE(restored());
        XDeleteProperty(display, DefaultRootWindow(display), activeWindow);
        XSync(display, False);
    }
    EXPECT_TRUE(notifications.added.empty());
}

}  // namespace
