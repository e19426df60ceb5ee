// The front application on a real X server (the test services' Xvfb). There
// is no window manager there, so the test plays its part and names the
// active window on the root window itself.
#include "platform/fake/FakeInstalledApplications.h"
#include "platform/linux/X11FrontApplicationProvider.h"
#include "support/EventLoop.h"
#include "support/QtPrinters.h"
#include "support/X11ActiveWindow.h"

#include <QIcon>
#include <QPixmap>
#include <QSignalSpy>

using ondral::platform::X11FrontApplicationProvider;

namespace {

using X11FrontApplicationTest = ondral::test::X11ActiveWindowTest;

TEST_F(X11FrontApplicationTest, TheActiveWindowsApplicationWithItsNameAndIcon)
{
    X11FrontApplicationProvider provider;
    EXPECT_EQ(provider.frontmostApplication(), std::nullopt);

    const xcb_window_t editor = makeWindow();
    const QByteArray wmClass("editor\0Text Editor\0", 19);
    setProperty(editor, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, wmClass.size(), wmClass.constData());
    std::vector<uint32_t> icon{16, 16};
    icon.insert(icon.end(), 16 * 16, 0xff336699);
    setProperty(editor, atom("_NET_WM_ICON"), XCB_ATOM_CARDINAL, 32, icon.size(), icon.data());
    setActive(editor);
    auto front = provider.frontmostApplication();
    ASSERT_TRUE(front);
    EXPECT_EQ(front->name, "Text Editor");
    ASSERT_EQ(front->icon.size(), QSize(16, 16));
    EXPECT_EQ(front->icon.pixel(3, 3), 0xff336699);

    // No class: the window's own name; no icon: none.
    const xcb_window_t untitled = makeWindow();
    const QByteArray name("Notizen – Entwurf");
    setProperty(untitled, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8, QByteArray(name).size(), name.constData());
    setActive(untitled);
    front = provider.frontmostApplication();
    ASSERT_TRUE(front);
    EXPECT_EQ(front->name, QString::fromUtf8(name));
    EXPECT_TRUE(front->icon.isNull());

    // An icon that claims more than it holds is no icon.
    const std::vector<uint32_t> lying{1000, 1000, 1, 2, 3};
    setProperty(untitled, atom("_NET_WM_ICON"), XCB_ATOM_CARDINAL, 32, lying.size(), lying.data());
    front = provider.frontmostApplication();
    ASSERT_TRUE(front);
    EXPECT_TRUE(front->icon.isNull());
}

TEST_F(X11FrontApplicationTest, AnInstalledApplicationGivesItsNameAndIconWhereTheWindowHasNone)
{
    QPixmap drawn(32, 32);
    drawn.fill(Qt::darkGreen);
    ondral::platform::fake::FakeInstalledApplications installed;
    installed.installed = {{QStringLiteral("org.example.Notes"), QStringLiteral("Notizen"), QIcon(drawn)}};
    X11FrontApplicationProvider provider({}, &installed);

    setActive(makeWindow(QByteArray("notes\0Org.Example.Notes\0", 24)));  // window classes are often capitalised
    auto front = provider.frontmostApplication();
    ASSERT_TRUE(front);
    EXPECT_EQ(front->name, "Notizen");
    ASSERT_FALSE(front->icon.isNull());
    EXPECT_EQ(QColor(front->icon.pixel(front->icon.width() / 2, front->icon.height() / 2)), QColor(Qt::darkGreen));

    setActive(makeWindow(QByteArray("other\0Other\0", 12)));
    front = provider.frontmostApplication();
    ASSERT_TRUE(front);
    EXPECT_EQ(front->name, "Other");
    EXPECT_TRUE(front->icon.isNull());
}

TEST_F(X11FrontApplicationTest, AnotherActiveWindowIsAnnounced)
{
    X11FrontApplicationProvider provider;
    QSignalSpy changes(&provider, &X11FrontApplicationProvider::frontApplicationChanged);
    setActive(makeWindow());
    EXPECT_TRUE(ondral::test::waitUntil([&] { return changes.count() >= 1; }, std::chrono::seconds(5)));

    // Other properties of the root window are no news.
    const int before = changes.count();
    const uint32_t value = 1;
    setProperty(root, atom("ONDRAL_TEST_PROPERTY"), XCB_ATOM_CARDINAL, 32, 1, &value);
    setActive(makeWindow());
    EXPECT_TRUE(ondral::test::waitUntil([&] { return changes.count() > before; }, std::chrono::seconds(5)));
    ondral::test::waitUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(changes.count(), before + 1);
}

TEST(X11FrontApplicationWithoutDisplay, KnowsNothingAndStaysSilent)
{
    X11FrontApplicationProvider provider(":4711");
    EXPECT_EQ(provider.frontmostApplication(), std::nullopt);
}

}  // namespace
