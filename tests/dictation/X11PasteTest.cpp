// A real paste: the dictated text reaches another X client's text field
// through the clipboard and XTest, and that client's own clipboard (every
// format) comes back afterwards.
#include "dictation/PasteClient.h"

#include "core/AppSettings.h"
#include "platform/Accessibility.h"
#include "platform/InMemoryUserDefaults.h"
#include "platform/KeyEventPoster.h"
#include "platform/fake/FakeLoginItems.h"
#include "platform/fake/RecordingUserNotificationCenter.h"
#include "platform/linux/X11Display.h"

#include "support/EventLoop.h"

#include <QMap>
#include <QProcess>

#include <gtest/gtest.h>

#include <optional>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using namespace ondral;
using namespace std::chrono_literals;

namespace {

// The helper program with its text field, spoken to line by line.
class PasteTarget {
public:
    PasteTarget()
    {
        process_.setProgram(QStringLiteral(ONDRAL_PASTE_TARGET));
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] {
            while (process_.canReadLine()) {
                const QString line = QString::fromUtf8(process_.readLine()).trimmed();
                if (line.startsWith(QStringLiteral("text ")))
                    text_ = QString::fromUtf8(QByteArray::fromBase64(line.mid(5).toLatin1()));
                else
                    lines_ << line;
            }
        });
        process_.start();
    }

    ~PasteTarget()
    {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(3000))
            process_.kill();
    }

    void send(const char* command) { process_.write(QByteArray(command) + '\n'); }

    // The next line it prints (other than a text report).
    std::optional<QString> next()
    {
        if (!test::waitUntil([&] { return !lines_.isEmpty() || process_.state() == QProcess::NotRunning; }))
            return std::nullopt;
        if (lines_.isEmpty())
            return std::nullopt;
        return lines_.takeFirst();
    }

    // What it reads from the clipboard now, by format.
    QMap<QString, QByteArray> readClipboard()
    {
        send("read-clipboard");
        QMap<QString, QByteArray> formats;
        for (auto line = next(); line && *line != QStringLiteral("end"); line = next()) {
            const QStringList parts = line->split(QLatin1Char(' '));  // "clipboard <format> <base64>"
            formats.insert(parts.value(1), QByteArray::fromBase64(parts.value(2).toLatin1()));
        }
        return formats;
    }

    // The text the field holds once it is `expected`, or what it held at the timeout.
    QString waitForText(const QString& expected)
    {
        test::waitUntil([&] { return text_ == expected; });
        return text_;
    }

private:
    QProcess process_;
    QStringList lines_;
    QString text_;
};

void fakeKey(KeySym sym, bool down)
{
    Display* display = platform::qtX11Display();
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, sym), down, CurrentTime);
    XFlush(display);
}

TEST(X11Paste, TypesIntoAnotherClientAndGivesItsClipboardBack)
{
    if (!platform::Accessibility::system().isProcessTrusted())
        GTEST_SKIP() << "needs an X11 display with XTEST (run through scripts/with-test-services.sh)";

    PasteTarget target;
    ASSERT_EQ(target.next(), QStringLiteral("ready")) << "the paste target never got the keyboard focus";
    target.send("own-clipboard");
    ASSERT_EQ(target.next(), QStringLiteral("owned"));

    platform::InMemoryUserDefaults defaults;
    platform::fake::FakeLoginItems loginItems;
    AppSettings settings(defaults, loginItems, QStringLiteral("com.tessaro.Ondral"));
    settings.setRestoreClipboardAfterPaste(true);
    platform::fake::RecordingUserNotificationCenter notifications;
    PasteServices services = PasteServices::system();
    ClipboardPasteClient client(settings, {services.pasteboard, services.keys, services.accessibility, notifications,
                                           services.scheduler});

    // The user still holds Alt of the shortcut that ended the dictation.
    fakeKey(XK_Alt_L, true);
    const QString dictated = QStringLiteral("héllo wörld – ünïcode ✓ 1");
    client.paste(dictated);
    EXPECT_EQ(target.waitForText(dictated).toStdString(), dictated.toStdString());
    fakeKey(XK_Alt_L, false);

    ASSERT_TRUE(test::waitUntil([&] { return services.pasteboard.string() == QStringLiteral("the user's own ✓"); }))
        << "the clipboard was not restored";
    // The other client learns of the new clipboard owner through an X event of
    // its own, so its first look may still list the formats it saw before.
    const QMap<QString, QByteArray> original{
        {QStringLiteral("text/plain"), QStringLiteral("the user's own ✓").toUtf8()},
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

}  // namespace
