// The settings window as the shell opens it: one window, raised when open,
// at the section asked for, with the other subsystems' pages put in.
#include "app/AppSettingsWindow.h"

#include "app/SettingsWindowStyle.h"
#include "core/AppNotifications.h"
#include "overlay/ToastContainer.h"
#include "overlay/ToastView.h"
#include "presets/PresetsPageModel.h"
#include "presets/PresetsSettingsSection.h"
#include "shortcuts/ShortcutsSettingsSection.h"
#include "vocabulary/VocabularySettingsSection.h"

#include "app/AppFixture.h"
#include "support/Contrast.h"
#include "support/EventLoop.h"
#include "support/Gallery.h"

#include "SettingsKitUI/Motion.h"
#include "SettingsKitUI/SettingsToggle.h"
#include "SettingsKitUI/SettingsView.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace ondral;
using namespace std::chrono_literals;

namespace {

class AppSettingsWindowTest : public ::testing::Test {
protected:
    // Animations are switched off for the fixture's lifetime and back on in the destructor,
    // because the setting is a free function and later tests would otherwise inherit it.
    AppSettingsWindowTest() { SettingsKitUI::setAnimationsEnabled(false); }
    ~AppSettingsWindowTest() override { SettingsKitUI::setAnimationsEnabled(true); }

    test::FakeServices services;
    AppModel model{services};
    platform::fake::FakeSharedApplication application;
    platform::fake::RecordingUserNotificationCenter userNotifications;
    platform::fake::RecordingURLOpener urls;
    ToastManager toasts;
    AppSettingsWindow settingsWindow{model, {services.notifications, services.scheduler, urls, {}, nullptr, toasts}};
    // The shell knows only the settings window; its other two window slots are null, so only
    // opening settings is exercised.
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
    // The window's size when first opened.
    EXPECT_EQ(window->size(), QSize(800, 650));
    EXPECT_EQ(settingsWindow.controller().view()->sections()->selectedSectionID(), QStringLiteral("general"));

    // A click on an update notification opens the updates section.
    services.notifications.post(QString::fromLatin1(notifications::openSettingsWindow),
                                {{QStringLiteral("section"), QStringLiteral("shortcuts")}});
    // The section request is handled on a later turn, so those turns are drained before checking.
    test::runLaterTurns();
    // The same pointer shows the open window was reused and not built again.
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
    // The presets page's model works on the application model's own preset manager, not a copy.
    EXPECT_EQ(&presets->model().manager(), &model.presetManager());
}

TEST_F(AppSettingsWindowTest, ToastsShowOverTheWindowsContent)
{
    shell.openSettings();
    SettingsView* view = settingsWindow.controller().view();
    ASSERT_NE(view, nullptr);
    auto* layer = view->findChild<ToastContainer*>();
    ASSERT_NE(layer, nullptr);
    // The toast layer covers the whole view.
    EXPECT_EQ(layer->geometry(), view->rect());

    Toast saved;
    saved.message = QStringLiteral("Vocabulary synced");
    saved.type = Toast::ToastType::Success;
    toasts.setToasts({saved});
    ASSERT_EQ(layer->toastViews().size(), 1);
    ToastView* card = layer->toastViews().first();
    QSignalSpy moved(card, &ToastView::displacementChanged);
    // Waits up to 5 s for at least one displacement change followed by a zero displacement, which
    // marks the end of the slide-in.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !moved.isEmpty() && card->displacement().isNull(); }, 5000))
        << "slid in";
    // The card's top edge sits 20 px below the top of the view.
    EXPECT_EQ(card->mapTo(view, card->cardRect().topLeft()).y(), 20);
    const QPoint middle = card->mapTo(view, card->cardRect().center());
    QWidget* hit = view->childAt(middle);
    EXPECT_TRUE(hit == card || card->isAncestorOf(hit)) << "above the page";
    EXPECT_NEAR(middle.x(), view->width() / 2, 1) << "centred";
    test::renderForGallery(*settingsWindow.controller().window(), QStringLiteral("app-settings-toast"));

    // Brought forward again: still one layer. Closed and opened anew: a layer again.
    shell.openSettings();
    EXPECT_EQ(view->findChildren<ToastContainer*>().size(), 1);
    settingsWindow.controller().window()->close();
    // Deferred deletes are flushed so the closed window is really destroyed and the controller's
    // pointer is cleared.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(settingsWindow.controller().window(), nullptr);
    shell.openSettings();
    ASSERT_NE(settingsWindow.controller().view(), nullptr);
    // A reopened window gets a toast layer of its own.
    EXPECT_NE(settingsWindow.controller().view()->findChild<ToastContainer*>(), nullptr);
}

// Every page, the other subsystems' among them, is readable: each text meets
// the contrast asked of text and an off switch's outline the contrast asked
// of a control's edge, on what the window really paints under them.
TEST_F(AppSettingsWindowTest, EveryTextAndOffSwitchOfEveryPageIsReadable)
{
    SettingsWindowController& controller = settingsWindow.controller();
    const auto check = [&controller](const QString& id) {
        SCOPED_TRACE(id.toStdString());
        controller.show(id);
        // Five passes of the event loop let the page lay out and paint before the window is
        // grabbed.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        QWidget* window = controller.window();
        const QImage shot = window->grab().toImage();
        const QWidget* page = controller.view()->sections()->currentPage();
        ASSERT_NE(page, nullptr);
        // Text contrast is measured on the grabbed pixels, so it reflects what the window actually
        // paints under each label.
        test::expectReadableTexts(shot, *window, *page);
        // An off switch's outline against the card just above it; a disabled one is faded on purpose.
        for (const auto* toggle : page->findChildren<SettingsKitUI::ToggleSwitch*>()) {
            // Only visible, enabled, unchecked switches are measured, because a disabled one is
            // drawn faded.
            if (toggle->isVisible() && !toggle->isChecked() && toggle->isEnabled()) {
                EXPECT_GE(test::outlineContrast(shot, *window, *toggle).againstCard, test::kOutlineContrast);
            }
        }
    };
    // The twelve section ids are checked in turn, including the other subsystems' pages.
    for (const char* id : {"general", "vocabulary", "transcription", "presets", "audio", "appearance", "shortcuts",
                           "updates", "privacy", "about", "advanced", "development"})
        check(QString::fromLatin1(id));
    // The presets page once it lists a preset of the user's.
    services.presets.addCustomPreset({QUuid("{11111111-1111-1111-1111-111111111111}"), "Standup", "star", std::nullopt,
                                      "Short bullet points.", QDateTime::fromSecsSinceEpoch(0), std::nullopt, true});
    check(QStringLiteral("presets"));
}

}  // namespace
