// Every window of the application on small screens: a 1280x1024 screen at
// scale 2 (640x512) and, to its right, a second one of 800x600 (both laid out
// by small-screens.json, at QT_SCALE_FACTOR=2). Each opens inside the free
// area of the screen it opens on, with its title bar and its buttons within
// reach. The gallery shows three of them as they are there.
#include "app/AppSettingsWindow.h"
#include "app/OnboardingWindows.h"
#include "app/SettingsWindowStyle.h"
#include "app/UpdateManagerService.h"

#include "app/AppFixture.h"
#include "support/FutureResults.h"
#include "support/Gallery.h"
#include "update/UpdateFixture.h"

#include "onboarding/OnboardingViewModel.h"
#include "overlay/CustomButtonStyle.h"
#include "platform/fake/FakeFloatingPanels.h"
#include "platform/fake/RecordingSystemSettings.h"
#include "presets/CustomPresetEditor.h"
#include "presets/PlainSymbolButton.h"
#include "update/UpdateWindow.h"

#include "SettingsKitUI/Motion.h"
#include "SettingsKitUI/SettingsView.h"
#include "SettingsKitUI/ThemedMessageBox.h"

#include <QApplication>
#include <QCursor>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QScreen>
#include <QTest>

using namespace ondral;
using namespace ondral::test::update;

namespace {

std::string describe(const QRect& rect)
{
    return QStringLiteral("(%1,%2 %3x%4)").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height()).toStdString();
}

class SmallScreenTest : public ::testing::Test {
protected:
    SmallScreenTest() { SettingsKitUI::setAnimationsEnabled(false); }
    ~SmallScreenTest() override { SettingsKitUI::setAnimationsEnabled(true); }

    void SetUp() override
    {
        const QList<QScreen*> screens = QGuiApplication::screens();
        ASSERT_EQ(screens.size(), 2) << "the screens of small-screens.json";
        ASSERT_EQ(screens[0]->geometry(), QRect(0, 0, 640, 512)) << "1280x1024 at scale 2";
        pointAt(*screens[0]);
    }

    static QScreen& primary() { return *QGuiApplication::screens().at(0); }
    static QScreen& second() { return *QGuiApplication::screens().at(1); }
    static void pointAt(const QScreen& screen) { QCursor::setPos(screen.geometry().center()); }

    // `window` lies, frame and all, inside the free area of `screen`, and
    // every one of `controls` shows inside it.
    static void expectReachable(QWidget& window, const QScreen& screen, const QList<QWidget*>& controls)
    {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const QRect area = screen.availableGeometry();
        EXPECT_TRUE(area.contains(window.frameGeometry()))
            << describe(window.frameGeometry()) << " is not inside " << describe(area);
        for (QWidget* control : controls) {
            ASSERT_NE(control, nullptr);
            const QRect at(control->mapTo(&window, QPoint(0, 0)), control->size());
            EXPECT_TRUE(control->isVisible() && window.rect().contains(at))
                << control->objectName().toStdString() << " at " << describe(at) << " in a window of "
                << describe(window.rect());
        }
    }

    static void closeAndDelete(QWidget* window)
    {
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    test::FakeServices services;
    AppModel model{services};
    platform::fake::RecordingURLOpener urls;
    ToastManager toasts;
    AppSettingsWindow settingsWindow{model, {services.notifications, services.scheduler, urls, {}, nullptr, toasts}};
    SettingsWindowStyle style;
    platform::fake::RecordingUserNotificationCenter userNotifications;
    ScriptedUpdaters updaters;
    UpdateManager updates{{services.appSettings, userNotifications, services.scheduler, services.clock},
                          testFeed(),
                          {QStringLiteral("1.4.0"), QStringLiteral("57")},
                          updaters.factory(services.defaults)};
};

TEST_F(SmallScreenTest, TheSettingsWindowOpensInsideTheScreenWhereverItWasKept)
{
    const auto frame = [](int x, int y, int width, int height) {
        return QVariantMap{{"x", x}, {"y", y}, {"width", width}, {"height", height}};
    };
    const struct {
        const char* what;
        QVariant kept;
        QScreen& screen;
    } cases[] = {
        {"first opening", QVariant(), primary()},
        {"kept larger than the screen and half off it", frame(300, 200, 900, 800), primary()},
        {"kept on the second screen, over its right edge", frame(1900, 100, 800, 650), second()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        platform::UserDefaults& defaults = model.settings().userDefaults();
        if (c.kept.isValid())
            defaults.setObject(SettingsWindowController::kFrameKey, c.kept);
        else
            defaults.removeObject(SettingsWindowController::kFrameKey);
        settingsWindow.show();
        SettingsKitUI::SettingsView* sections = settingsWindow.controller().view()->sections();
        QWidget* window = settingsWindow.controller().window();
        expectReachable(*window, c.screen, {sections->cells().first(), sections->cells().last()});
        // The shell frames it again a moment later, its frame known by then.
        SettingsWindowStyle::applyToAll();
        auto* pageScroll = sections->findChild<QScrollArea*>("pageScroll");
        expectReachable(*window, c.screen, {sections->cells().last(), pageScroll});
        if (!c.kept.isValid())
            test::renderForGallery(*window, QStringLiteral("settings-window-small-screen"));
        // A page wider than the column scrolls sideways rather than being cut.
        for (SettingsKitUI::SettingsCell* cell : sections->cells()) {
            emit cell->activated();
            QCoreApplication::processEvents();
            EXPECT_TRUE(pageScroll->widget()->width() <= pageScroll->viewport()->width() ||
                        pageScroll->horizontalScrollBar()->isVisibleTo(window))
                << cell->title().toStdString();
        }
        closeAndDelete(window);
    }
}

TEST_F(SmallScreenTest, TheOnboardingOpensOnThePointersScreenWithItsButtonsOnEveryStep)
{
    platform::fake::RecordingSystemSettings systemSettings;
    platform::fake::FakeSharedApplication application;
    platform::fake::FakeFloatingPanels desktop;
    const OnboardingServices onboardingServices{systemSettings, services.scheduler, application,
                                                services.notifications, model.presetManager(), desktop,
                                                [] { return true; }, [](const QString&) {}};
    for (const bool compositor : {false, true}) {
        for (QScreen* screen : {&primary(), &second()}) {
            SCOPED_TRACE(std::string(compositor ? "composited, " : "no compositor, ") + screen->name().toStdString());
            desktop.compositor = compositor;
            pointAt(*screen);
            OnboardingWindowPresenter onboarding(model.onboardingViewModel(), onboardingServices);
            onboarding.present();
            OnboardingView& view = *onboarding.window().view();
            QWidget& window = *onboarding.window().window();
            expectReachable(window, *screen, {view.continueButton()});
            OnboardingViewModel& flow = model.onboardingViewModel();
            QScrollBar* stepScroll = view.findChild<QScrollArea*>("stepScroll")->verticalScrollBar();
            while (flow.currentStep() != OnboardingStep::Completion) {
                stepScroll->setValue(stepScroll->maximum());  // the user read the step to its end
                flow.next();
                flow.updateCanProceed();
                SCOPED_TRACE(int(flow.currentStep()));
                if (flow.currentStep() != OnboardingStep::Completion)
                    expectReachable(window, *screen, {view.backButton(), view.continueButton()});
                QCoreApplication::processEvents();
                EXPECT_EQ(stepScroll->value(), 0) << "the next step shows from its top";
                if (!compositor && screen == &primary() && flow.currentStep() == OnboardingStep::Presets)
                    test::renderForGallery(window, QStringLiteral("onboarding-window-small-screen"));
            }
            closeAndDelete(&window);
            model.onboardingViewModel().reset();
        }
    }
}

TEST_F(SmallScreenTest, TheUpdateWindowOpensWithItsButtonsInReach)
{
    UpdateManagerService service{updates};
    AutoUpdateKit::UpdateManifest offered = release("2.1", 42, true);
    offered.releaseNotes.plainText = QStringLiteral("Faster paste.");
    updaters.steps.check.answer(offered);
    ASSERT_TRUE(test::succeeded(service.checkForUpdates(true)));

    for (QScreen* screen : {&primary(), &second()}) {
        SCOPED_TRACE(screen->name().toStdString());
        pointAt(*screen);
        service.showUpdateWindow();
        UpdateView* view = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<UpdateView*>(window); found && found->isVisible())
                view = found;
        }
        ASSERT_NE(view, nullptr);
        expectReachable(*view, *screen,
                        {view->findChild<QWidget*>("installButton"), view->findChild<QWidget*>("skipButton"),
                         view->findChild<QWidget*>("remindButton")});
        if (screen == &primary())
            test::renderForGallery(*view, QStringLiteral("update-window-small-screen"));
        view->findChild<QPushButton*>("releaseNotesButton")->click();
        ASSERT_NE(view->releaseNotes(), nullptr);
        expectReachable(*view->releaseNotes(), *screen, {view->releaseNotes()->findChild<QWidget*>("closeButton")});
        view->releaseNotes()->close();
        closeAndDelete(view);
    }
}

TEST_F(SmallScreenTest, SheetsAndQuestionsOfTheSettingsWindowOpenInsideItsScreen)
{
    ASSERT_NE(updates.updater(), nullptr);
    settingsWindow.show();
    QWidget* parent = settingsWindow.controller().window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(parent));

    CustomPresetEditor* editor = CustomPresetEditor::present(parent, std::nullopt, services.clock, {});
    expectReachable(*editor, primary(), {editor->saveButton(), editor->cancelButton(), editor->closeButton()});
    editor->iconButton()->click();
    ASSERT_NE(editor->symbolPicker(), nullptr);
    expectReachable(*editor->symbolPicker(), primary(), {});
    editor->symbolPicker()->close();
    closeAndDelete(editor);

    QDialog* sheet = openUpdateSheet(parent, *updates.updater(), release("2.1"), QStringLiteral("1.4.0"), services.defaults);
    expectReachable(*sheet, primary(), {sheet->findChild<QWidget*>("installButton")});
    closeAndDelete(sheet);

    QMessageBox* question = SettingsKitUI::themedMessageBox(
        parent, QMessageBox::Warning, QStringLiteral("Reset All Settings?"),
        QStringLiteral("Every setting goes back to how it was when Ondral was installed. ").repeated(4));
    question->addButton(QStringLiteral("Reset"), QMessageBox::DestructiveRole);
    question->addButton(QMessageBox::Cancel);
    question->open();
    QList<QWidget*> buttons;
    for (QAbstractButton* button : question->buttons())
        buttons << button;
    expectReachable(*question, primary(), buttons);
    closeAndDelete(question);
}

}  // namespace
