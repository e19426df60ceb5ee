// The settings window as the shell opens it: one window, raised when open,
// at the section asked for, with the other subsystems' pages put in.
#include "app/AppSettingsWindow.h"

#include "app/SettingsWindowStyle.h"
#include "core/AppNotifications.h"
#include "presets/PresetsPageModel.h"
#include "presets/PresetsSettingsSection.h"
#include "shortcuts/ShortcutsSettingsSection.h"
#include "vocabulary/VocabularySettingsSection.h"

#include "app/AppFixture.h"
#include "support/EventLoop.h"

#include "SettingsKitUI/Motion.h"
#include "SettingsKitUI/SettingsView.h"

#include <gtest/gtest.h>

using namespace ondral;
using namespace std::chrono_literals;

namespace {

class AppSettingsWindowTest : public ::testing::Test {
protected:
    AppSettingsWindowTest() { SettingsKitUI::setAnimationsEnabled(false); }
    ~AppSettingsWindowTest() override { SettingsKitUI::setAnimationsEnabled(true); }

    test::FakeServices services;
    AppModel model{services};
    platform::fake::FakeSharedApplication application;
    platform::fake::RecordingUserNotificationCenter userNotifications;
    platform::fake::RecordingURLOpener urls;
    AppSettingsWindow settingsWindow{model, {services.notifications, services.scheduler, urls, {}}};
    ShellController shell{model,
                          {services.notifications, services.scheduler, application, userNotifications, urls},
                          {nullptr, nullptr, &settingsWindow}};
    SettingsWindowStyle style;
};

TEST_F(AppSettingsWindowTest, OpeningTwiceRaisesTheOneWindowAtTheSectionAskedFor)
{
    shell.launch();
    shell.openSettings();
    QWidget* window = settingsWindow.controller().window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->size(), QSize(800, 650));
    EXPECT_EQ(settingsWindow.controller().view()->sections()->selectedSectionID(), QStringLiteral("general"));

    // A click on an update notification opens the updates section.
    services.notifications.post(QString::fromLatin1(notifications::openSettingsWindow),
                                {{QStringLiteral("section"), QStringLiteral("shortcuts")}});
    test::runLaterTurns();
    EXPECT_EQ(settingsWindow.controller().window(), window);
    QWidget* page = settingsWindow.controller().view()->sections()->currentPage();
    ASSERT_NE(page, nullptr);
    EXPECT_NE(qobject_cast<ShortcutsSettingsSection*>(page), nullptr) << "the shortcuts page is put in";

    settingsWindow.controller().view()->sections()->selectSection(QStringLiteral("vocabulary"));
    EXPECT_NE(qobject_cast<VocabularySettingsSection*>(settingsWindow.controller().view()->sections()->currentPage()),
              nullptr);
    settingsWindow.controller().view()->sections()->selectSection(QStringLiteral("presets"));
    auto* presets = qobject_cast<PresetsSettingsSection*>(settingsWindow.controller().view()->sections()->currentPage());
    ASSERT_NE(presets, nullptr);
    EXPECT_EQ(&presets->model().manager(), &model.presetManager());
}

}  // namespace
