// The desktop's settings pages and the front application's icon, without a
// desktop: the programs are looked up in a table the test lays out, the icon
// is read from property values the test writes.
#include "platform/linux/DesktopSystemSettings.h"
#include "platform/linux/DesktopURLOpener.h"
#include "platform/linux/X11FrontApplicationProvider.h"

#include "support/EventLoop.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace ondral::platform;

namespace {

// One launch request as the fake launcher saw it; the defaulted equality lets whole vectors be
// compared.
struct Started {
    QString path;
    QStringList arguments;
    friend bool operator==(const Started&, const Started&) = default;
};

class DesktopSystemSettingsTest : public ::testing::Test {
protected:
    // The first function maps a program name to /usr/bin/<name> when it is listed as installed and
    // to an empty string otherwise; the second records each start and reports starts, so a test
    // decides whether every launch succeeds.
    DesktopSystemSettings settingsWith(QStringList installed, bool starts = true)
    {
        return DesktopSystemSettings({[installed](const QString& program) {
                                          return installed.contains(program) ? QStringLiteral("/usr/bin/") + program : QString();
                                      },
                                      [this, starts](const QString& path, const QStringList& arguments) {
                                          started.push_back({path, arguments});
                                          return starts;
                                      }});
    }

    // The launch function captures this and appends here, so a settings object must not outlive
    // the fixture.
    std::vector<Started> started;
};

TEST_F(DesktopSystemSettingsTest, TheMicrophoneOpensTheFirstSoundSettingsInstalled)
{
    struct Case {
        const char* name;
        QStringList installed;
        std::optional<Started> opened;
    };
    // When both the mixer and a control centre are installed, the mixer is chosen with --tab=4,
    // and each case records at most one start.
    const Case cases[] = {
        {"mixer first", {"gnome-control-center", "pavucontrol"}, Started{"/usr/bin/pavucontrol", {"--tab=4"}}},
        {"a control centre", {"gnome-control-center"}, Started{"/usr/bin/gnome-control-center", {"sound"}}},
        {"another one", {"systemsettings"}, Started{"/usr/bin/systemsettings", {"kcm_pulseaudio"}}},
        {"nothing installed", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        // Cleared before each case, because every settings object appends to the same vector.
        started.clear();
        DesktopSystemSettings settings = settingsWith(c.installed);
        EXPECT_EQ(settings.open(SystemSettingsPane::Microphone), c.opened.has_value()) << c.name;
        EXPECT_EQ(started, c.opened ? std::vector<Started>{*c.opened} : std::vector<Started>{}) << c.name;
    }
}

TEST_F(DesktopSystemSettingsTest, PrivacyOpensTheSoundSettingsAccessibilityNothing)
{
    DesktopSystemSettings settings = settingsWith({"pavucontrol"});
    // Privacy starts the same sound settings; Accessibility finds nothing to open and returns
    // false without a start, so only one start is recorded.
    EXPECT_TRUE(settings.open(SystemSettingsPane::Privacy));
    EXPECT_FALSE(settings.open(SystemSettingsPane::Accessibility));
    EXPECT_EQ(started.size(), 1u);
}

TEST_F(DesktopSystemSettingsTest, AProgramThatDoesNotStartGivesWayToTheNext)
{
    // Every start fails here, so both programs are tried in turn and open returns false.
    DesktopSystemSettings settings = settingsWith({"pavucontrol", "mate-volume-control"}, false);
    EXPECT_FALSE(settings.open(SystemSettingsPane::Microphone));
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[1].path, "/usr/bin/mate-volume-control");
}

// The opener's outcome comes from the desktop opener's exit, after open()
// has returned; here the opener is a script standing in for it.
TEST(DesktopURLOpenerTest, TheOpenersExitSaysWhetherAnApplicationTookTheURL)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString argumentFile = folder.filePath(QStringLiteral("argument"));
    const struct {
        const char* name;
        // Where script is nullptr no file is written, so the program path does not exist.
        const char* script;  // nullptr: no such program
        bool handled;
    } cases[] = {
        {"opened", "printf %s \"$1\" > '%1'; exit 0", true},
        {"no application for the scheme", "exit 3", false},
        {"the opener's action failed", "exit 4", false},
        {"killed", "kill -9 $$", false},
        {"still waiting on the application it started", "exec sleep 30", true},
        {"no opener installed", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own program file, named after the case with spaces turned into
        // dashes.
        const QString program = folder.filePath(QString::fromLatin1(c.name).replace(u' ', u'-'));
        if (c.script) {
            QFile file(program);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // The %1 in a script becomes the argument file's path; only the "opened" case writes
            // to it.
            file.write(("#!/bin/sh\n" + QString::fromLatin1(c.script).replace(QStringLiteral("%1"), argumentFile) + "\n").toUtf8());
            file.close();
            // The script runs only if it is executable by its owner.
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // With 500 ms of patience, the "exec sleep 30" case still gets the answer true once the
        // patience runs out while the opener has not exited.
        DesktopURLOpener opener(program, std::chrono::milliseconds(500));
        std::optional<bool> outcome;
        int answers = 0;
        // The query holds percent escapes, which the argument file must show unchanged after the
        // loop.
        opener.open(QUrl(QStringLiteral("mailto:support@ondral.invalid?subject=A%20b&body=x%26y")), [&](bool handled) {
            outcome = handled;
            ++answers;
        });
        // The callback is never called from inside open(); the answer only arrives once the event
        // loop runs.
        EXPECT_FALSE(outcome.has_value()) << "the answer comes later, never from within open()";
        ASSERT_TRUE(ondral::test::waitUntil([&] { return outcome.has_value(); }));
        EXPECT_EQ(*outcome, c.handled);
        // The always-false condition keeps the event loop running for 600 ms, past the patience,
        // so a late exit would show up as a second answer.
        ondral::test::waitUntil([] { return false; }, std::chrono::milliseconds(600));
        EXPECT_EQ(answers, 1) << "one answer, even when the opener exits after the patience ran out";
    }
    // The URL reaches the opener as one argument, as it stands.
    QFile argument(argumentFile);
    ASSERT_TRUE(argument.open(QIODevice::ReadOnly));
    EXPECT_EQ(argument.readAll(), QByteArray("mailto:support@ondral.invalid?subject=A%20b&body=x%26y"));
}

// A _NET_WM_ICON entry: width, height, then the pixels, each its own colour.
std::vector<uint32_t> iconEntry(uint32_t width, uint32_t height, uint32_t colour)
{
    // width times height is computed in std::size_t before that many copies of the colour are
    // appended.
    std::vector<uint32_t> entry{width, height};
    entry.insert(entry.end(), std::size_t(width) * height, colour);
    return entry;
}

// Lays the entries end to end, as one property value with several icon sizes.
std::vector<uint32_t> joined(std::initializer_list<std::vector<uint32_t>> entries)
{
    std::vector<uint32_t> all;
    for (const auto& entry : entries)
        all.insert(all.end(), entry.begin(), entry.end());
    return all;
}

TEST(FrontApplicationIcon, TheSmallestSizeThatReachesTheWantedOneElseTheLargest)
{
    // Colours are ARGB with alpha in the top byte; blue is half transparent at 0x80.
    constexpr uint32_t red = 0xffff0000, green = 0xff00ff00, blue = 0x800000ff;
    struct Case {
        const char* name;
        std::vector<uint32_t> value;
        QSize size;
        uint32_t colour;
    };
    // The wanted side is 44: 16 is too small while 128 and 48 reach it, so 48 wins as the smaller.
    // When none reaches it, 24 by 24 is chosen over 32 by 16. An entry that declares 48 by 48 but
    // holds only two pixels, or an impossibly large size, ends the list, and the last good entry
    // is used.
    const Case cases[] = {
        {"one size", iconEntry(16, 16, red), {16, 16}, red},
        {"reaches the wanted side", joined({iconEntry(16, 16, red), iconEntry(128, 128, blue), iconEntry(48, 48, green)}),
         {48, 48}, green},
        {"none reaches it", joined({iconEntry(24, 24, red), iconEntry(32, 16, green)}), {24, 24}, red},
        {"a truncated entry ends the list", joined({iconEntry(16, 16, red), {48, 48, green, green}}), {16, 16}, red},
        {"an absurd size ends the list", joined({iconEntry(8, 8, blue), {100000, 100000, red}}), {8, 8}, blue},
    };
    for (const Case& c : cases) {
        const QImage icon = X11FrontApplicationProvider::iconFromProperty(c.value, 44);
        ASSERT_EQ(icon.size(), c.size) << c.name;
        EXPECT_EQ(icon.pixel(0, 0), c.colour) << c.name << ": pixels are ARGB";
        EXPECT_EQ(icon.pixel(icon.width() - 1, icon.height() - 1), c.colour) << c.name;
    }
    // An empty value, a lone width, a zero width, and a 4 by 4 entry with two pixels each give a
    // null image.
    for (const std::vector<uint32_t>& nothing :
         {std::vector<uint32_t>{}, std::vector<uint32_t>{16}, std::vector<uint32_t>{0, 5}, std::vector<uint32_t>{4, 4, 1, 2}})
        EXPECT_TRUE(X11FrontApplicationProvider::iconFromProperty(nothing, 44).isNull());
}

}  // namespace
