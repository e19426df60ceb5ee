// The section table, the window's configuration, the section builder and the
// root view that puts them together.
#include "SettingsFixture.h"

#include "settings/SettingsSections.h"
#include "settings/SettingsView.h"

#include "SettingsKitUI/SettingsView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>

using namespace ondral;
using SettingsKitUI::SettingsCell;

namespace {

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

TEST(SettingsSectionTableTest, SectionsAreEqualOnlyWhenAllThreeFieldsAre)
{
    const OndralSettingsSection general(QStringLiteral("general"), QStringLiteral("General"), QStringLiteral("gear"));
    EXPECT_EQ(general, OndralSettingsSection(QStringLiteral("general"), QStringLiteral("General"), QStringLiteral("gear")));
    EXPECT_EQ(qHash(general, 7), qHash(OndralSettingsSection(general), 7));
    EXPECT_NE(general, OndralSettingsSection(QStringLiteral("general"), QStringLiteral("Basics"), QStringLiteral("gear")));
    EXPECT_NE(general, OndralSettingsSection(QStringLiteral("general"), QStringLiteral("General"), QStringLiteral("star")));
    EXPECT_NE(qHash(general, 7),
              qHash(OndralSettingsSection(QStringLiteral("general"), QStringLiteral("General"), QStringLiteral("star")), 7));
}

class SectionBuilderTest : public test::SettingsFixture {};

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
        const std::unique_ptr<QWidget> page(builder.build(QString::fromLatin1(c.id)));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->objectName(), QLatin1String(c.page));
        if (QLatin1String(c.page) == QLatin1String("emptySection")) {
            EXPECT_TRUE(page->children().isEmpty());
        }
    }
}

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

class SettingsWindowTest : public test::SettingsFixture {
protected:
    SettingsWindowController controller{builder};
};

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

TEST_F(SettingsWindowTest, SwitchingSectionsBuildsEachPageAnew)
{
    controller.show();
    SettingsKitUI::SettingsView* sections = controller.view()->sections();
    const QPointer<QWidget> general = sections->currentPage();
    sections->cells().at(8)->activated();  // "Privacy"
    EXPECT_EQ(sections->currentPage()->objectName(), QStringLiteral("PrivacySettingsSection"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(general.isNull()) << "the page left is gone";

    sections->selectSection(QStringLiteral("general"));
    EXPECT_NE(sections->currentPage(), general.data());
    EXPECT_EQ(sections->currentPage()->objectName(), QStringLiteral("GeneralSettingsSection"));
}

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
    controller.window()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::sendEvent(&other, &plain);
    EXPECT_EQ(controller.window(), nullptr);
}

}  // namespace
