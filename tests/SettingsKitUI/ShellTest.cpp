/*
 * Tests SettingsView, which shows one sidebar cell per listed section, a header with the selected
 * section's title and symbol, and a page built by a caller-supplied builder. Selection is driven
 * by mouse clicks, by Return, Up and Down on the cells, and by selectSection(). The tests check
 * which cell is selected and which is the single Tab stop. They also cover which pages get built
 * and when, the layout insets, unlisted sections, and empty, unknown or duplicate ids. The
 * remaining tests cover scrolling of tall pages and check that the view paints no background over
 * its host.
 */
#include "Fixtures.h"

#include "SettingsKitUI/SettingsView.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace SettingsKitUI;
using namespace SettingsKitUI::test;
using SettingsKit::AnySettingsSection;

namespace {

// Each Section is given as id, title and symbol, matching the header checks below, for example
// "General" and "gear" for "general".
std::shared_ptr<Configuration> threeSections()
{
    return std::make_shared<Configuration>(QList<Section>{{"general", "General", "gear"},
                                                          {"audio", "Audio", "mic"},
                                                          {"about", "About", "info.circle"}});
}

// Builds a labelled page per section and records which sections it was asked for.
struct Pages {
    // Holds the ids in the order the builder is called, so the tests can tell which pages were
    // built and whether any was built twice.
    QStringList built;
    SettingsContentBuilder builder()
    {
        return [this](const AnySettingsSection& section) {
            built << section.id();
            auto* page = new QLabel(section.title() + QStringLiteral(" page"));
            // Naming the page after its section id lets the tests identify currentPage() by
            // objectName().
            page->setObjectName(section.id());
            return page;
        };
    }
};

}  // namespace

class Shell : public WidgetTest {};

TEST_F(Shell, OpensOnTheFirstSectionAndSwapsOnAClick)
{
    Pages pages;
    SettingsView view(threeSections(), pages.builder());
    view.resize(800, 500);
    paint(view);

    EXPECT_EQ(view.selectedSectionID(), QStringLiteral("general"));
    ASSERT_EQ(view.cells().size(), 3);
    EXPECT_TRUE(view.cells()[0]->isSelected());
    EXPECT_FALSE(view.cells()[2]->isSelected());
    EXPECT_EQ(view.headerTitle(), QStringLiteral("General"));
    EXPECT_EQ(view.headerSymbol(), QStringLiteral("gear"));
    ASSERT_NE(view.currentPage(), nullptr);
    EXPECT_EQ(view.currentPage()->objectName(), QStringLiteral("general"));
    // Only "general" has been built so far, which shows pages are built when a section is first
    // selected, not up front.
    EXPECT_EQ(pages.built, QStringList{"general"});  // only the selected page is built

    QTest::mouseClick(view.cells()[2], Qt::LeftButton, {}, view.cells()[2]->rect().center());
    EXPECT_EQ(view.selectedSectionID(), QStringLiteral("about"));
    EXPECT_FALSE(view.cells()[0]->isSelected());
    EXPECT_TRUE(view.cells()[2]->isSelected());
    EXPECT_EQ(view.headerTitle(), QStringLiteral("About"));
    EXPECT_EQ(view.headerSymbol(), QStringLiteral("info.circle"));
    EXPECT_EQ(view.currentPage()->objectName(), QStringLiteral("about"));

    // The selected cell again changes nothing.
    QTest::mouseClick(view.cells()[2], Qt::LeftButton, {}, view.cells()[2]->rect().center());
    // A second click on the selected cell builds nothing new, so the list holds only the two pages
    // selected so far.
    EXPECT_EQ(pages.built, (QStringList{"general", "about"}));

    // From the keyboard: Return on a focused cell selects it.
    QTest::keyClick(view.cells()[1], Qt::Key_Return);
    EXPECT_EQ(view.selectedSectionID(), QStringLiteral("audio"));
}

TEST_F(Shell, TheSidebarIsOneTabStopAndUpAndDownMoveTheSelection)
{
    Pages pages;
    QWidget window;
    auto* before = new QPushButton(QStringLiteral("before"));
    auto* view = new SettingsView(threeSections(), pages.builder());
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(before);
    layout->addWidget(view);
    window.show();
    // Qt hands keyboard focus only to widgets in the active window, so the window is activated
    // before setFocus and the key clicks below.
    QApplication::setActiveWindow(&window);
    before->setFocus();
    // indexOf returns -1 when the focused widget is not one of the cells, including when the cast
    // yields null.
    const auto focusedCell = [&] { return view->cells().indexOf(qobject_cast<SettingsCell*>(QApplication::focusWidget())); };

    // The selected cell is the sidebar's one Tab stop: Tab leaves the sidebar from it.
    const auto tabStops = [&] {
        QList<int> stops;
        for (int i = 0; i < view->cells().size(); ++i) {
            // Only the Tab bit of the focus policy is tested, so a cell with StrongFocus also
            // counts as a stop.
            if (view->cells()[i]->focusPolicy() & Qt::TabFocus)
                stops << i;
        }
        return stops;
    };
    EXPECT_EQ(tabStops(), QList<int>{0});
    view->cells()[0]->setFocus();
    QTest::keyClick(view->cells()[0], Qt::Key_Tab);
    // Tab from the selected cell moves focus out of the sidebar rather than on to the next cell.
    EXPECT_EQ(focusedCell(), -1);

    view->cells()[0]->setFocus();
    const struct {
        Qt::Key key;
        int cell;
        const char* selected;
    } steps[] = {
        {Qt::Key_Down, 1, "audio"}, {Qt::Key_Down, 2, "about"}, {Qt::Key_Down, 2, "about"},  // stays at the end
        {Qt::Key_Up, 1, "audio"},   {Qt::Key_Up, 0, "general"}, {Qt::Key_Up, 0, "general"},
    };
    for (const auto& step : steps) {
        // Each key goes to whichever widget currently has focus, so every step starts from the
        // cell the previous step moved to.
        QTest::keyClick(QApplication::focusWidget(), step.key);
        EXPECT_EQ(focusedCell(), step.cell);
        EXPECT_EQ(view->selectedSectionID(), QLatin1String(step.selected));
    }

    // The Tab stop follows the selection.
    view->selectSection(QStringLiteral("about"));
    // Selecting a section in code moves the Tab stop to its cell, so the stop need not follow
    // keyboard focus.
    EXPECT_EQ(tabStops(), QList<int>{2});
}

TEST_F(Shell, AnUnlistedSectionHasAPageAndAHeaderButNoCell)
{
    Pages pages;
    SettingsView view(threeSections(), pages.builder());
    view.setUnlistedSections({Section{"secret", "Secret", "wrench.and.screwdriver"}});
    // An unlisted section adds no cell; there are still three.
    EXPECT_EQ(view.cells().size(), 3);
    view.selectSection(QStringLiteral("secret"));
    ASSERT_NE(view.currentPage(), nullptr);
    EXPECT_EQ(view.currentPage()->objectName(), QStringLiteral("secret"));
    EXPECT_EQ(view.headerTitle(), QStringLiteral("Secret"));
    EXPECT_EQ(view.headerSymbol(), QStringLiteral("wrench.and.screwdriver"));
    // While an unlisted section is shown, no sidebar cell appears selected.
    for (const SettingsCell* cell : view.cells())
        EXPECT_FALSE(cell->isSelected());
    view.selectSection(QStringLiteral("audio"));
    EXPECT_EQ(view.currentPage()->objectName(), QStringLiteral("audio"));
}

TEST_F(Shell, SidebarAndPageGeometry)
{
    Pages pages;
    SettingsView view(threeSections(), pages.builder());
    view.resize(800, 500);
    paint(view);
    QWidget* sidebar = view.findChild<QWidget*>(QStringLiteral("sidebar"));
    ASSERT_NE(sidebar, nullptr);
    EXPECT_EQ(sidebar->width(), 225);
    EXPECT_EQ(view.cells()[0]->geometry().top(), 50);
    EXPECT_EQ(view.cells()[0]->geometry().left(), 16);
    // The cells are inset 16 on each side of the 225-wide sidebar: 225 - 32 = 193.
    EXPECT_EQ(view.cells()[0]->width(), 225 - 32);
    EXPECT_EQ(view.cells()[1]->geometry().top() - view.cells()[0]->geometry().bottom() - 1, 4);
    // The page fills the column's width, inset by 24.
    QWidget* page = view.currentPage();
    const QRect inHolder = page->geometry();
    EXPECT_EQ(inHolder.topLeft(), QPoint(24, 24));
    // The page is inset 24 on both sides, so its width is the holder's width minus 48.
    EXPECT_EQ(inHolder.width(), page->parentWidget()->width() - 48);
}

TEST_F(Shell, EmptyStaleAndDuplicateSelections)
{
    Pages pages;
    SettingsView empty(std::make_shared<Configuration>(QList<Section>{}), pages.builder());
    // With no sections, nothing is selected, there are no cells, the header is empty and no page
    // is built.
    EXPECT_EQ(empty.selectedSectionID(), QString());
    EXPECT_TRUE(empty.cells().isEmpty());
    EXPECT_EQ(empty.headerTitle(), QString());
    EXPECT_EQ(empty.currentPage(), nullptr);

    SettingsView view(threeSections(), pages.builder());
    // An unknown id clears the header and the page and leaves every cell unselected, instead of
    // keeping the previous selection.
    view.selectSection(QStringLiteral("gone"));
    EXPECT_EQ(view.headerTitle(), QString());
    EXPECT_EQ(view.currentPage(), nullptr);
    for (SettingsCell* cell : view.cells())
        EXPECT_FALSE(cell->isSelected());

    SettingsView twins(std::make_shared<Configuration>(QList<Section>{{"same", "First", "gear"},
                                                                       {"same", "Second", "mic"}}),
                       pages.builder());
    // Selection goes by id, so both cells sharing "same" show as selected, while the header takes
    // the first section's title.
    EXPECT_TRUE(twins.cells()[0]->isSelected());
    EXPECT_TRUE(twins.cells()[1]->isSelected());
    EXPECT_EQ(twins.headerTitle(), QStringLiteral("First"));
    EXPECT_EQ(twins.currentPage()->objectName(), QStringLiteral("same"));
}

TEST_F(Shell, TallPagesScrollWhileTheSidebarStays)
{
    auto tall = [](const AnySettingsSection&) {
        auto* page = new QWidget;
        // A 2000-pixel minimum height in a 500-pixel view forces a scroll range. The view's own
        // height stays 500, so only the page area scrolls.
        page->setMinimumHeight(2000);
        return page;
    };
    SettingsView view(threeSections(), tall);
    view.resize(800, 500);
    paint(view);
    auto* scroll = view.findChild<QScrollArea*>(QStringLiteral("pageScroll"));
    ASSERT_NE(scroll, nullptr);
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(view.height(), 500);
}

TEST_F(Shell, ThePageAreaShowsTheWindowBehindIt)
{
    // The shell draws no background of its own: a window that paints its
    // backdrop shows it behind the sidebar and behind the page alike.
    Pages pages;
    Host host(QColor(200, 40, 40), std::nullopt, 0);
    QPalette palette = host.palette();
    // The palette's Window colour is set to green so that any fill the view drew from its palette
    // would show up; the pixels below stay the host's red.
    palette.setColor(QPalette::Window, QColor(20, 200, 20));
    host.setPalette(palette);
    auto* view = host.hold(new SettingsView(threeSections(), pages.builder()));
    host.resize(800, 500);
    const QImage image = paint(host);

    const QPoint besideTheSidebar(100, 480);
    const QPoint belowThePage(500, 480);
    EXPECT_EQ(image.pixelColor(besideTheSidebar), QColor(200, 40, 40));
    EXPECT_EQ(image.pixelColor(belowThePage), QColor(200, 40, 40));
    EXPECT_NE(view->currentPage(), nullptr);
}
