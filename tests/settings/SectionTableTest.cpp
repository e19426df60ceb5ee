// The section table, the window's configuration, the section builder and the
// root view that puts them together.
#include "SettingsFixture.h"

#include "settings/AdvancedSettingsSection.h"
#include "settings/DevelopmentSettingsSection.h"
#include "settings/SettingsSections.h"
#include "settings/SettingsView.h"

#include "overlay/CustomButtonStyle.h"
#include "overlay/WindowLook.h"

#include "SettingsKitUI/SettingsView.h"
#include "SettingsKitUI/ThemedMessageBox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace ondral;
using SettingsKitUI::SettingsCell;

namespace {

// Checks the sidebar table entry by entry, in order: identifier, title, icon, and that each entry
// wraps an OndralSettingsSection.
TEST(SettingsSectionTableTest, ElevenRowsInSidebarOrder)
{
    const struct {
        const char* id;
        const char* title;
        const char* icon;
    } expected[] = {
        {"general", "General", "gear"},
        {"vocabulary", "Vocabulary", "textformat.alt"},
        {"transcription", "Transcription", "waveform"},
        {"presets", "Presets", "wand.and.stars"},
        {"audio", "Audio", "mic"},
        {"appearance", "Appearance", "paintbrush"},
        {"shortcuts", "Shortcuts", "keyboard"},
        {"updates", "Updates", "arrow.down.circle"},
        {"privacy", "Privacy", "lock.shield"},
        {"about", "About", "info.circle"},
        {"advanced", "Advanced", "wrench.and.screwdriver"},
    };
    // sections() returns type-erased values. as<OndralSettingsSection>() gives back the concrete
    // section and is null when the wrapped section is of another type.
    const QList<SettingsKit::AnySettingsSection> sections = OndralSettingsConfiguration().sections();
    ASSERT_EQ(sections.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].id);
        EXPECT_EQ(sections[i].id(), QLatin1String(expected[i].id));
        EXPECT_EQ(sections[i].title(), QLatin1String(expected[i].title));
        EXPECT_EQ(sections[i].icon(), QLatin1String(expected[i].icon));
        EXPECT_NE(sections[i].as<OndralSettingsSection>(), nullptr);
    }
}

TEST(SettingsSectionTableTest, ConfigurationOverridesTheLibraryDefaults)
{
    const OndralSettingsConfiguration configuration;
    EXPECT_EQ(configuration.windowTitle(), QStringLiteral("Ondral Settings"));
    EXPECT_EQ(configuration.initialWindowSize(), QSizeF(800, 600));
    EXPECT_EQ(configuration.sections(), configuration.sections());  // made afresh, equal in content
}

// Equality and the seeded hash both cover identifier, title and icon. Two sections that differ
// only in title or only in icon are therefore different sections.
TEST(SettingsSectionTableTest, SectionsAreEqualOnlyWhenAllThreeFieldsAre)
{
    const OndralSettingsSection general(QStringLiteral("general"), QStringLiteral("General"), QStringLiteral("gear"));
    EXPECT_EQ(general, OndralSettingsSection(QStringLiteral("general"), QStringLiteral("General"), QStringLiteral("gear")));
    // Seed 7 is used on both sides of each comparison, so a copy must hash the same as the
    // original under the same seed.
    EXPECT_EQ(qHash(general, 7), qHash(OndralSettingsSection(general), 7));
    EXPECT_NE(general, OndralSettingsSection(QStringLiteral("general"), QStringLiteral("Basics"), QStringLiteral("gear")));
    EXPECT_NE(general, OndralSettingsSection(QStringLiteral("general"), QStringLiteral("General"), QStringLiteral("star")));
    EXPECT_NE(qHash(general, 7),
              qHash(OndralSettingsSection(QStringLiteral("general"), QStringLiteral("General"), QStringLiteral("star")), 7));
}

class SectionBuilderTest : public test::SettingsFixture {};

// Identifiers match exactly and are case-sensitive: "General", the empty string and an unknown
// identifier each get an empty page named "emptySection" with no children. "development" has no
// sidebar row but still gets its page, and "vocabulary" has a row but no page, because nothing was
// provided for it.
TEST_F(SectionBuilderTest, EachIdentifierGetsItsPageAndEveryOtherOneAnEmptyPage)
{
    const struct {
        const char* id;
        const char* page;
    } cases[] = {
        {"general", "GeneralSettingsSection"},
        {"transcription", "TranscriptionSettingsSection"},
        {"audio", "AudioSettingsSection"},
        {"appearance", "AppearanceSettingsSection"},
        {"privacy", "PrivacySettingsSection"},
        {"about", "AboutSettingsSection"},
        {"development", "DevelopmentSettingsSection"},  // no row, a page all the same
        {"advanced", "AdvancedSettingsSection"},
        {"vocabulary", "emptySection"},  // nobody provided it
        {"General", "emptySection"},
        {"", "emptySection"},
        {"settings", "emptySection"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // build hands the new page to the caller; the unique_ptr deletes each page at the end of
        // its iteration.
        const std::unique_ptr<QWidget> page(builder.build(QString::fromLatin1(c.id)));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->objectName(), QLatin1String(c.page));
        if (QLatin1String(c.page) == QLatin1String("emptySection")) {
            // An empty page must have no children at all, not merely no visible ones.
            EXPECT_TRUE(page->children().isEmpty());
        }
    }
}

// A provided factory is called on every build and never cached: two builds give two distinct
// widgets, and the counter shows two calls.
TEST_F(SectionBuilderTest, ProvidedPagesAreBuiltAfreshEachTime)
{
    int built = 0;
    builder.providePage(SettingsSectionID::shortcuts, [&built] {
        ++built;
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("ShortcutsSettingsSection"));
        return page;
    });
    const std::unique_ptr<QWidget> first(builder.build(QStringLiteral("shortcuts")));
    const std::unique_ptr<QWidget> second(builder.build(QStringLiteral("shortcuts")));
    EXPECT_EQ(first->objectName(), QStringLiteral("ShortcutsSettingsSection"));
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(built, 2);

    // A page of the window's own cannot be replaced by a provided one.
    builder.providePage(SettingsSectionID::general, [] { return new QWidget; });
    EXPECT_EQ(std::unique_ptr<QWidget>(builder.build(QStringLiteral("general")))->objectName(),
              QStringLiteral("GeneralSettingsSection"));
}

// The controller uses the fixture's builder; a window exists only after show() and is deleted when
// it closes.
class SettingsWindowTest : public test::SettingsFixture {
protected:
    SettingsWindowController controller{builder};
};

// The shown window opens at 800x650 and is kept between 700x500 and 900x800. A second show() with
// an identifier reuses the open window and switches it to that section.
TEST_F(SettingsWindowTest, OpensOnGeneralWithTheElevenRowsAndStaysOneWindow)
{
    controller.show();
    QWidget* window = controller.window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Ondral Settings"));
    EXPECT_EQ(window->size(), QSize(800, 650));
    EXPECT_EQ(window->minimumSize(), QSize(700, 500));
    EXPECT_EQ(window->maximumSize(), QSize(900, 800));

    SettingsKitUI::SettingsView* sections = controller.view()->sections();
    EXPECT_EQ(sections->selectedSectionID(), QStringLiteral("general"));
    EXPECT_EQ(sections->currentPage()->objectName(), QStringLiteral("GeneralSettingsSection"));
    QStringList titles;
    for (const SettingsCell* cell : sections->cells())
        titles << cell->title();
    EXPECT_EQ(titles, (QStringList{"General", "Vocabulary", "Transcription", "Presets", "Audio", "Appearance",
                                   "Shortcuts", "Updates", "Privacy", "About", "Advanced"}));

    // Asking again raises the same window, at the section asked for.
    controller.show(QStringLiteral("about"));
    EXPECT_EQ(controller.window(), window);
    EXPECT_EQ(sections->currentPage()->objectName(), QStringLiteral("AboutSettingsSection"));
}

// Each case gives the section to open, the cell expected to have focus and the section Down should
// select. An empty identifier opens General, at cell 0. "audio" focuses its own cell, 4.
// "development" has no cell, so cell 0 takes focus and Down moves to cell 1, "vocabulary".
TEST_F(SettingsWindowTest, TheSidebarHasTheKeyboardWhenTheWindowOpens)
{
    const struct {
        const char* section;
        int focusedCell;
        const char* afterDown;
    } cases[] = {
        {"", 0, "vocabulary"},
        {"audio", 4, "appearance"},
        {"development", 0, "vocabulary"},  // no cell of its own: the first takes the keyboard
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section);
        controller.show(QString::fromLatin1(c.section));
        QPointer<QWidget> window = controller.window();
        // Keyboard focus is only given inside an active window, so the checks below need the
        // window to be active first.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        SettingsKitUI::SettingsView* sections = controller.view()->sections();
        ASSERT_EQ(QApplication::focusWidget(), sections->cells().at(c.focusedCell));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        EXPECT_EQ(sections->selectedSectionID(), QString::fromLatin1(c.afterDown));
        EXPECT_EQ(QApplication::focusWidget(), sections->cells().at(c.focusedCell + 1));
        // Closing deletes the window later; sending the DeferredDelete events runs that deletion
        // now, so the QPointer is null and the next case opens a fresh window.
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(window.isNull());
    }
}

// Leaving a page deletes it, and coming back builds a new one. The QPointer tracks the first
// General page so that its deletion can be seen.
TEST_F(SettingsWindowTest, SwitchingSectionsBuildsEachPageAnew)
{
    controller.show();
    SettingsKitUI::SettingsView* sections = controller.view()->sections();
    const QPointer<QWidget> general = sections->currentPage();
    // Cell 8 is Privacy by the sidebar order checked in the first test; activating it switches the
    // page as a click would.
    sections->cells().at(8)->activated();  // "Privacy"
    EXPECT_EQ(sections->currentPage()->objectName(), QStringLiteral("PrivacySettingsSection"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(general.isNull()) << "the page left is gone";

    sections->selectSection(QStringLiteral("general"));
    EXPECT_NE(sections->currentPage(), general.data());
    EXPECT_EQ(sections->currentPage()->objectName(), QStringLiteral("GeneralSettingsSection"));
}

// Closing does not keep the last section: after the window opened on Audio is deleted, the next
// show() without an identifier opens General.
TEST_F(SettingsWindowTest, ClosingDeletesTheWindowAndTheNextOneStartsAtGeneral)
{
    controller.show(QStringLiteral("audio"));
    QPointer<QWidget> window = controller.window();
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    controller.show();
    EXPECT_EQ(controller.view()->sections()->selectedSectionID(), QStringLiteral("general"));
}

// Ctrl+comma sent to any other window of the application opens the settings window. The event is
// sent synchronously, so the window exists as soon as sendEvent returns.
TEST_F(SettingsWindowTest, CtrlCommaInAnotherWindowOfTheApplicationOpensIt)
{
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    ASSERT_TRUE(other.isActiveWindow());
    QKeyEvent comma(QEvent::KeyPress, Qt::Key_Comma, Qt::ControlModifier, QStringLiteral(","));
    QCoreApplication::sendEvent(&other, &comma);
    ASSERT_NE(controller.window(), nullptr);
    EXPECT_TRUE(controller.window()->isVisible());

    // Other keys pass.
    QKeyEvent plain(QEvent::KeyPress, Qt::Key_Comma, Qt::NoModifier, QStringLiteral(","));
    // The window is closed and deleted before the plain comma is sent, so a null window afterwards
    // shows that the plain key opened nothing.
    controller.window()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::sendEvent(&other, &plain);
    EXPECT_EQ(controller.window(), nullptr);
}

// The development page opens by identifier with its own header title. The sidebar still shows all
// 11 cells and none of them is selected, since none belongs to the page.
TEST_F(SettingsWindowTest, TheDevelopmentPageShowsWhenAskedForThoughNoRowLeadsToIt)
{
    controller.show(QStringLiteral("development"));
    SettingsKitUI::SettingsView* sections = controller.view()->sections();
    ASSERT_NE(sections->currentPage(), nullptr);
    EXPECT_EQ(sections->currentPage()->objectName(), QStringLiteral("DevelopmentSettingsSection"));
    EXPECT_EQ(sections->headerTitle(), QStringLiteral("Development"));
    EXPECT_EQ(sections->cells().size(), 11);
    for (const SettingsCell* cell : sections->cells())
        EXPECT_FALSE(cell->isSelected());
}

TEST_F(SettingsWindowTest, EscapeAndCtrlWCloseItUnlessAControlTakesTheKey)
{
    // Each key is tried on a fresh window opened on an empty page, with focus on the first sidebar
    // cell. The window must be deleted after the deferred deletes run.
    for (const QKeyCombination key : {QKeyCombination(Qt::Key_Escape), QKeyCombination(Qt::ControlModifier, Qt::Key_W)}) {
        controller.show(QStringLiteral("vocabulary"));  // an empty page: nothing in it takes keys
        QPointer<QWidget> window = controller.window();
        QApplication::setActiveWindow(window);
        controller.view()->sections()->cells().first()->setFocus();
        QTest::keyClick(QApplication::focusWidget(), key.key(), key.keyboardModifiers());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window.isNull()) << key.toCombined();
    }
    // Other keys leave it open.
    controller.show();
    // A plain W and Shift+Escape are not the closing combinations, and the window survives the
    // deferred deletes.
    QTest::keyClick(controller.window(), Qt::Key_W);
    QTest::keyClick(controller.window(), Qt::Key_Escape, Qt::ShiftModifier);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_NE(controller.window(), nullptr);
}

// Closing stores the window's frame, and the next window, even from a new controller over the same
// store, opens with that size and position.
TEST_F(SettingsWindowTest, ItReopensWhereAndAsLargeAsItWasAlsoAfterARestart)
{
    controller.show();
    controller.window()->resize(860, 700);
    controller.window()->move(30, 20);
    const QPoint place = controller.window()->pos();
    controller.window()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    controller.show();
    EXPECT_EQ(controller.window()->size(), QSize(860, 700));
    EXPECT_EQ(controller.window()->pos(), place);
    // This size is never stored, because this window is still open when the new controller reads
    // the store; the check at 406 therefore still expects 860x700.
    controller.window()->resize(720, 520);

    // The next start of the application: a new window controller over the same store.
    auto restarted = std::make_unique<SettingsWindowController>(builder);
    restarted->show();
    EXPECT_EQ(restarted->window()->size(), QSize(860, 700)) << "what the open window was when it closed";
    EXPECT_EQ(restarted->window()->pos(), place);
    // Destroying the controller with its window open must also leave a frame in the store, which
    // the third controller reads back at 860x700.
    restarted.reset();  // quitting with the window open keeps it too
    SettingsWindowController again(builder);
    again.show();
    EXPECT_EQ(again.window()->size(), QSize(860, 700));
}

// keptFrame turns a stored value into a frame, or gives nullopt when the value is not a usable
// frame. Example: (10, 10, 300, 5000) is clamped to 700 wide, the minimum, and 800 high, the
// maximum. A frame half off the left edge is kept as it is. A frame with nothing on any screen, or
// whose top is above every screen, is dropped. Doubles are accepted, while text, a missing field,
// 1e300 and anything that is not a map are refused.
TEST(SettingsWindowFrameTest, AKeptFrameIsBroughtIntoRangeAndOntoAScreen)
{
    const QList<QRect> screens{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    const auto frame = [](QVariant x, QVariant y, QVariant width, QVariant height) {
        return QVariantMap{{"x", x}, {"y", y}, {"width", width}, {"height", height}};
    };
    const struct {
        const char* what;
        QVariant stored;
        std::optional<QRect> kept;
    } cases[] = {
        {"as it was", frame(100, 50, 800, 650), QRect(100, 50, 800, 650)},
        {"on the second screen", frame(2000, 100, 900, 800), QRect(2000, 100, 900, 800)},
        {"too small and too large", frame(10, 10, 300, 5000), QRect(10, 10, 700, 800)},
        {"half off the left edge", frame(-400, 10, 800, 650), QRect(-400, 10, 800, 650)},
        {"off every screen", frame(5000, 100, 800, 650), std::nullopt},
        {"title bar above the screens", frame(100, -600, 800, 650), std::nullopt},
        {"numbers as doubles", frame(100.0, 50.0, 800.0, 650.0), QRect(100, 50, 800, 650)},
        {"a field missing", QVariantMap{{"x", 1}, {"y", 1}, {"width", 800}}, std::nullopt},
        {"texts", frame("100", "50", "800", "650"), std::nullopt},
        {"absurd numbers", frame(1e300, 0, 800, 650), std::nullopt},
        {"not a frame", QVariant(QStringLiteral("800x650")), std::nullopt},
        {"nothing", QVariant(), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SettingsWindowController::keptFrame(c.stored, screens), c.kept) << c.what;
}

TEST_F(SettingsWindowTest, ItsQuestionsTakeTheWindowsDarkColoursAndAReadableWidth)
{
    // ASSERT inside the lambda returns only from the lambda. processEvents lets the box be shown
    // and laid out before its palette and width are read, and the box is closed so the next one
    // can open.
    const auto matchesTheWindow = [](QMessageBox* box) {
        ASSERT_NE(box, nullptr);
        QCoreApplication::processEvents();
        SCOPED_TRACE(box->text().toStdString());
        EXPECT_EQ(box->palette().color(QPalette::Window), windowBackdrop());
        EXPECT_EQ(box->palette().color(QPalette::WindowText), QColor(Qt::white));
        EXPECT_GE(box->width(), SettingsKitUI::kReadableWidth);
        box->close();
    };
    controller.show(QStringLiteral("advanced"));
    // The current page is cast to its concrete class to reach its button and confirmation; a null
    // result means a different page is showing.
    auto* advanced = qobject_cast<AdvancedSettingsSection*>(controller.view()->sections()->currentPage());
    ASSERT_NE(advanced, nullptr);
    advanced->resetButton()->click();
    matchesTheWindow(advanced->resetConfirmation());

    controller.show(QStringLiteral("development"));
    auto* development = qobject_cast<DevelopmentSettingsSection*>(controller.view()->sections()->currentPage());
    ASSERT_NE(development, nullptr);
    development->showOnboardingButton()->click();
    matchesTheWindow(development->showOnboardingConfirmation());
}

}  // namespace
