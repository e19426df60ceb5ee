/*
 * Tests SettingsWindowManager and fitToScreen. The manager holds one SettingsWindow built from a
 * Configuration and a page builder. These tests check that a second show reuses that window. They
 * check that a user close drops it and it is deleted on the deferred-delete pass, and that its
 * geometry is stored in user defaults under "SettingsWindow" and wins over centring on the next
 * show. They also check that the window dies with its manager. The WindowFit tests lay out two
 * fake screens and a pointer, then check that fitToScreen sizes and places a window so its frame
 * fits the chosen screen.
 */
#include "Fixtures.h"

#include "SettingsKitUI/SettingsWindowManager.h"
#include "SettingsKitUI/WindowFit.h"
#include "platform/InMemoryUserDefaults.h"
#include "platform/WindowPlacement.h"
#include "platform/fake/FakeScreenProvider.h"

#include <QGuiApplication>
#include <QScreen>

using namespace SettingsKitUI;
using namespace SettingsKitUI::test;

namespace {

// Two sections, "general" first, with an optional title. An empty title falls back to the base
// window title. The 640x420 size differs from the 800x500 a window gets from sections alone, so a
// test can tell which path built the window.
std::shared_ptr<Configuration> twoSections(const QString& title = {})
{
    struct Titled : Configuration {
        using Configuration::Configuration;
        QString title;
        QString windowTitle() const override { return title.isEmpty() ? Configuration::windowTitle() : title; }
        QSizeF initialWindowSize() const override { return {640, 420}; }
    };
    auto configuration = std::make_shared<Titled>(
        QList<Section>{{"general", "General", "gear"}, {"audio", "Audio", "mic"}});
    configuration->title = title;
    return configuration;
}

// Each page is a blank widget named after its section id, so a test reads which page the view
// shows from objectName.
SettingsContentBuilder labelledPages()
{
    return [](const SettingsKit::AnySettingsSection& section) {
        auto* page = new QWidget;
        page->setObjectName(section.id());
        return page;
    };
}

}  // namespace

class WindowManager : public WidgetTest {};

TEST_F(WindowManager, KeepsOneWindowUntilItIsClosed)
{
    ondral::platform::InMemoryUserDefaults defaults;
    SettingsWindowManager manager(&defaults);
    EXPECT_FALSE(manager.isVisible());
    manager.close();  // nothing open: nothing happens
    EXPECT_EQ(manager.settingsWindow(), nullptr);

    manager.show(twoSections(QStringLiteral("Ondral Settings")), labelledPages());
    SettingsWindow* window = manager.settingsWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(manager.isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Ondral Settings"));
    EXPECT_EQ(window->size(), QSize(640, 420));
    // The first section of the configuration is the page shown on opening.
    EXPECT_EQ(window->settingsView()->currentPage()->objectName(), QStringLiteral("general"));

    // A second show keeps the window and what it shows.
    manager.show(twoSections(QStringLiteral("Other")), labelledPages());
    EXPECT_EQ(manager.settingsWindow(), window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Ondral Settings"));

    // The user closes it: the manager forgets it; the next show builds anew.
    QPointer<SettingsWindow> closed = window;
    window->close();
    EXPECT_EQ(manager.settingsWindow(), nullptr);
    EXPECT_FALSE(manager.isVisible());
    // The close only schedules deletion; delivering posted DeferredDelete events runs it. The
    // QPointer then going null shows the window was deleted, not just hidden.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closed.isNull());
    // The new title proves a fresh window was built from the new configuration, unlike the reused
    // one above.
    manager.show(twoSections(QStringLiteral("Other")), labelledPages());
    ASSERT_NE(manager.settingsWindow(), nullptr);
    EXPECT_EQ(manager.settingsWindow()->windowTitle(), QStringLiteral("Other"));
    manager.close();
    EXPECT_EQ(manager.settingsWindow(), nullptr);
}

TEST_F(WindowManager, SectionsAloneGiveADefaultWindowWithoutAMinimiseButton)
{
    SettingsWindowManager manager;
    // Given only sections, the manager uses its defaults: the title "Settings" and a size of
    // 800x500.
    manager.show(QList<SettingsKit::AnySettingsSection>{Section{"general", "General", "gear"}});
    SettingsWindow* window = manager.settingsWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Settings"));
    EXPECT_EQ(window->size(), QSize(800, 500));
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(window->settingsView()->cells().size(), 1);
    // Centred with the frame it is assumed to get, title bar and all.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // The window is not shown, so its real frame is unknown. The centre is taken on the size grown
    // by kAssumedWindowFrame, and a distance of 1 allows for rounding when halving.
    const QPoint centre = QRect(window->pos(), QSize(800, 500).grownBy(ondral::platform::kAssumedWindowFrame)).center();
    EXPECT_LE((centre - available.center()).manhattanLength(), 1);
}

TEST_F(WindowManager, TheFrameIsSavedAndWinsOverCentringNextTime)
{
    ondral::platform::InMemoryUserDefaults defaults;
    {
        // The first manager closes and is destroyed inside this scope. The second, sharing the
        // same defaults, must restore the exact saved geometry rather than centre the window.
        SettingsWindowManager manager(&defaults);
        manager.show(twoSections(), labelledPages());
        manager.settingsWindow()->setGeometry(40, 50, 700, 450);
        manager.close();
        EXPECT_TRUE(defaults.storedObject(QStringLiteral("SettingsWindow")).isValid());
    }
    SettingsWindowManager manager(&defaults);
    manager.show(twoSections(), labelledPages());
    EXPECT_EQ(manager.settingsWindow()->geometry(), QRect(40, 50, 700, 450));
}

TEST_F(WindowManager, TheWindowGoesWithItsManager)
{
    QPointer<SettingsWindow> window;
    {
        // Leaving the scope destroys the manager; the window going null with it shows the manager
        // owns the window.
        SettingsWindowManager manager;
        manager.show(twoSections(), labelledPages());
        window = manager.settingsWindow();
    }
    EXPECT_TRUE(window.isNull());
}

// Windows opened through fitToScreen, on screens the test lays out.
class WindowFit : public WidgetTest {
protected:
    // Each test gets a fresh fixture, so the pointer starts at (100,100), inside screen 0, and
    // parentless windows open there.
    WindowFit()
    {
        // A 1280x1024 screen at scale 2 beside a second, larger one.
        screens.screens = {QRect(0, 0, 640, 512), QRect(1280, 0, 1280, 1024)};
        screens.pointer = QPoint(100, 100);
    }

    // The frame an unshown window is assumed to get, which is what fitToScreen must keep inside
    // the screen.
    static QRect frameOf(const QWidget& window)
    {
        return QRect(window.pos(), window.size().grownBy(ondral::platform::kAssumedWindowFrame));
    }

    ondral::platform::fake::FakeScreenProvider screens;
};

TEST_F(WindowFit, AResizableWindowGivesUpItsMinimumWhereTheScreenIsSmaller)
{
    QWidget window;
    window.setMinimumSize(700, 500);
    window.setMaximumSize(900, 800);
    fitToScreen(window, QSize(800, 650), std::nullopt, screens);
    // The designed 800x650 does not fit the 640x512 screen. The window is fitted smaller, and its
    // minimum is lowered to that size so the window can actually take it.
    EXPECT_EQ(window.size(), QSize(620, 462));
    EXPECT_EQ(window.minimumSize(), QSize(620, 462));
    EXPECT_TRUE(screens.screens[0].contains(frameOf(window)));

    // Once shown its real frame counts: here thinner than the one assumed.
    window.show();
    const QMargins real(window.geometry().left() - window.frameGeometry().left(),
                        window.geometry().top() - window.frameGeometry().top(),
                        window.frameGeometry().right() - window.geometry().right(),
                        window.frameGeometry().bottom() - window.geometry().bottom());
    ASSERT_LT(real.top(), ondral::platform::kAssumedWindowFrame.top());
    // Passing the current position makes the refit use the shown window's real margins. The size
    // is then the whole screen less exactly those margins.
    fitToScreen(window, QSize(800, 650), window.pos(), screens);
    EXPECT_EQ(window.size(), QSize(640, 512).shrunkBy(real));
    EXPECT_TRUE(screens.screens[0].contains(window.frameGeometry()));

    // Where the screen holds the designed size, the window gets it, on the pointer's screen.
    screens.pointer = QPoint(1500, 100);
    QWidget other;
    other.setMinimumSize(700, 500);
    fitToScreen(other, QSize(800, 650), std::nullopt, screens);
    EXPECT_EQ(other.size(), QSize(800, 650));
    EXPECT_EQ(other.minimumSize(), QSize(700, 500));
    EXPECT_TRUE(screens.screens[1].contains(frameOf(other)));
}

TEST_F(WindowFit, ADialogOfAFixedSizeStaysFixedOverItsParentsWindowInsideItsScreen)
{
    QWidget parent;
    parent.setGeometry(1700, 600, 400, 300);  // near the bottom of the second screen
    parent.show();
    auto* sheet = new QWidget(&parent, Qt::Dialog);
    sheet->setFixedSize(600, 700);
    // The pointer is on screen 0, yet a dialog follows its parent window onto screen 1. Its fixed
    // size stays fixed through equal minimum and maximum.
    fitToScreen(*sheet, sheet->size(), std::nullopt, screens);  // the pointer is on the other screen
    EXPECT_EQ(sheet->minimumSize(), QSize(600, 700));
    EXPECT_EQ(sheet->maximumSize(), QSize(600, 700));
    EXPECT_TRUE(screens.screens[1].contains(frameOf(*sheet)));
    EXPECT_NEAR(frameOf(*sheet).center().x(), parent.frameGeometry().center().x(), 1) << "centred over the parent";

    // On the small screen it is fixed at what that screen holds.
    parent.move(100, 100);
    // On the 512-high screen, a height of 700 cannot fit, so both bounds drop to a height of 462
    // while the width of 600 stays.
    fitToScreen(*sheet, QSize(600, 700), std::nullopt, screens);
    EXPECT_EQ(sheet->minimumSize(), QSize(600, 462));
    EXPECT_EQ(sheet->maximumSize(), QSize(600, 462));
    EXPECT_TRUE(screens.screens[0].contains(frameOf(*sheet)));
}
