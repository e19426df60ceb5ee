#include "Fixtures.h"

#include "SettingsKitUI/SettingsWindowManager.h"
#include "platform/InMemoryUserDefaults.h"

#include <QGuiApplication>
#include <QScreen>

using namespace SettingsKitUI;
using namespace SettingsKitUI::test;

namespace {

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
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closed.isNull());
    manager.show(twoSections(QStringLiteral("Other")), labelledPages());
    ASSERT_NE(manager.settingsWindow(), nullptr);
    EXPECT_EQ(manager.settingsWindow()->windowTitle(), QStringLiteral("Other"));
    manager.close();
    EXPECT_EQ(manager.settingsWindow(), nullptr);
}

TEST_F(WindowManager, SectionsAloneGiveADefaultWindowWithoutAMinimiseButton)
{
    SettingsWindowManager manager;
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
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint centre = QRect(window->pos(), QSize(800, 500)).center();
    EXPECT_LE((centre - available.center()).manhattanLength(), 1);
}

TEST_F(WindowManager, TheFrameIsSavedAndWinsOverCentringNextTime)
{
    ondral::platform::InMemoryUserDefaults defaults;
    {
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
        SettingsWindowManager manager;
        manager.show(twoSections(), labelledPages());
        window = manager.settingsWindow();
    }
    EXPECT_TRUE(window.isNull());
}
