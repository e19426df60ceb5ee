// Every window of the application on small screens: a 1280x1024 screen at
// scale 2 (640x512) and, to its right, a second one of 800x600 (both laid out
// by small-screens.json, at QT_SCALE_FACTOR=2). Each opens inside the free
// area of the screen it opens on, with its title bar and its buttons within
// reach, and every settings page fits its width, with nothing to scroll
// sideways and no control or text cut; the vocabulary rules' fields take the
// width of their rows and show the start of their texts. The gallery shows
// some of them there.
#include "app/UpdateManagerService.h"

#include "app/ApplicationWindows.h"
#include "support/FutureResults.h"
#include "support/Gallery.h"

#include "onboarding/OnboardingViewModel.h"
#include "overlay/CustomButtonStyle.h"
#include "presets/CustomPresetEditor.h"
#include "presets/PlainSymbolButton.h"
#include "presets/PresetsSettingsSection.h"
#include "update/UpdateWindow.h"
#include "vocabulary/RuleRowMeasures.h"

#include "SettingsKitUI/SettingsView.h"
#include "SettingsKitUI/ThemedMessageBox.h"

#include <QCursor>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QScreen>
#include <QTest>

using namespace ondral;
using namespace ondral::test::update;

namespace {

// Formats a rectangle for failure messages as "(x,y wxh)", so QRect(0, 0, 640, 512) prints as
// "(0,0 640x512)".
std::string describe(const QRect& rect)
{
    return QStringLiteral("(%1,%2 %3x%4)").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height()).toStdString();
}

// What `root` shows cut: a visible widget reaching sideways out of its
// parent, or a one-line text wider than its label.
QStringList cutOff(const QWidget& root)
{
    QStringList cut;
    // findChildren searches recursively, so every descendant is checked against its own parent,
    // not only the direct children of `root`.
    for (const QWidget* widget : root.findChildren<QWidget*>()) {
        // Visibility is judged relative to `root`, so this works even while `root` is not on
        // screen. Windows are skipped because their geometry is in screen coordinates, not their
        // parent's.
        if (!widget->isVisibleTo(&root) || widget->isWindow())
            continue;
        const QString name = QStringLiteral("%1 %2").arg(QString::fromLatin1(widget->metaObject()->className()),
                                                         widget->objectName());
        const QRect at = widget->geometry();
        // Only the horizontal extent is checked, because pages may grow downwards and scroll.
        // right() is x + width - 1: at x 10 in a parent 100 wide, width 90 gives right 99 and
        // fits, while width 91 gives 100 and counts as sticking out.
        if (at.left() < 0 || at.right() >= widget->parentWidget()->width())
            cut << name + QStringLiteral(" sticks out of ") + widget->parentWidget()->objectName();
        const auto* label = qobject_cast<const QLabel*>(widget);
        // Wrapping labels are left out because they reflow into the width they get, so a size hint
        // wider than the label does not mean text is lost.
        if (label && !label->wordWrap() && label->width() < label->sizeHint().width())
            cut << name + QStringLiteral(" cuts \"") + label->text() + QStringLiteral("\"");
    }
    return cut;
}

// Relies on test::ApplicationWindows for the model, services, settings window, desktop, updates
// and closeAndDelete used by the tests below.
class SmallScreenTest : public test::ApplicationWindows {
protected:
    void SetUp() override
    {
        const QList<QScreen*> screens = QGuiApplication::screens();
        // An ASSERT in SetUp ends the test before its body runs, so no test measures against an
        // unexpected screen layout.
        ASSERT_EQ(screens.size(), 2) << "the screens of small-screens.json";
        // Screen geometry is in logical pixels, so the scaled screen reports 640x512.
        ASSERT_EQ(screens[0]->geometry(), QRect(0, 0, 640, 512)) << "1280x1024 at scale 2";
        // Windows that open on the pointer's screen open on the primary one unless a test moves
        // the pointer.
        pointAt(*screens[0]);
    }

    // Indexes follow the order of QGuiApplication::screens(), which SetUp has checked holds
    // exactly two entries.
    static QScreen& primary() { return *QGuiApplication::screens().at(0); }
    static QScreen& second() { return *QGuiApplication::screens().at(1); }
    static void pointAt(const QScreen& screen) { QCursor::setPos(screen.geometry().center()); }

    // `window` lies, frame and all, inside the free area of `screen`, and
    // every one of `controls` shows inside it.
    static void expectReachable(QWidget& window, const QScreen& screen, const QList<QWidget*>& controls)
    {
        // Waiting for exposure lets the window be placed and mapped before its frame geometry is
        // compared with the screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // availableGeometry leaves out the screen's reserved areas, so a window under a panel
        // fails the check.
        const QRect area = screen.availableGeometry();
        EXPECT_TRUE(area.contains(window.frameGeometry()))
            << describe(window.frameGeometry()) << " is not inside " << describe(area);
        for (QWidget* control : controls) {
            ASSERT_NE(control, nullptr);
            // The control's top-left is mapped into window coordinates and paired with its size. A
            // control pushed past the window's edge therefore fails even while it counts as
            // visible.
            const QRect at(control->mapTo(&window, QPoint(0, 0)), control->size());
            EXPECT_TRUE(control->isVisible() && window.rect().contains(at))
                << control->objectName().toStdString() << " at " << describe(at) << " in a window of "
                << describe(window.rect());
        }
    }
};

TEST_F(SmallScreenTest, TheSettingsWindowOpensInsideTheScreenWhereverItWasKept)
{
    // Pages as full as a user's: rules, some longer than their fields, and
    // custom presets beside the built-in ones.
    model.settings().setVocabularyGlobal(
        {{QUuid::createUuid(), QStringLiteral("the test backend"), QStringLiteral("TEST-BACKEND")},
         {QUuid::createUuid(), QStringLiteral("cube er netties cluster"), QStringLiteral("Kubernetes cluster")},
         {QUuid::createUuid(), QStringLiteral("on dral"), QStringLiteral("Ondral")}});
    // Two custom presets, each stamped with the test clock's current time as both of its times.
    for (const QString& name : {QStringLiteral("Standup Summary"), QStringLiteral("Code Review Notes")}) {
        model.presetManager().addCustomPreset({QUuid::createUuid(), name, QStringLiteral("doc.text"),
                                               QStringLiteral("Turns rambling into a tidy list of points"),
                                               QStringLiteral("Summarise."), services.clock.now(), services.clock.now()});
    }
    // The first custom preset is selected, so the presets page opens with it chosen.
    model.presetManager().selectCustomPreset(model.presetManager().customPresets().first());

    // Builds the map stored under the settings window's frame key, with keys x, y, width and
    // height.
    const auto frame = [](int x, int y, int width, int height) {
        return QVariantMap{{"x", x}, {"y", y}, {"width", width}, {"height", height}};
    };
    // Each case pairs a kept frame, or none, with the screen the window is expected to end up on.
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
        // The kept frame is written or removed before show(), so each case opens from its own
        // stored state and "first opening" has none.
        if (c.kept.isValid())
            defaults.setObject(SettingsWindowController::kFrameKey, c.kept);
        else
            defaults.removeObject(SettingsWindowController::kFrameKey);
        settingsWindow.show();
        SettingsKitUI::SettingsView* sections = settingsWindow.controller().view()->sections();
        QWidget* window = settingsWindow.controller().window();
        // The first and last sidebar cells bound the list: if both show, the whole column fits in
        // height.
        expectReachable(*window, c.screen, {sections->cells().first(), sections->cells().last()});
        // The shell frames it again a moment later, its frame known by then.
        SettingsWindowStyle::applyToAll();
        auto* pageScroll = sections->findChild<QScrollArea*>("pageScroll");
        // findChild returns null if no page scroll area has that name; expectReachable then stops
        // at its null check.
        expectReachable(*window, c.screen, {sections->cells().last(), pageScroll});
        if (!c.kept.isValid())
            test::renderForGallery(*window, QStringLiteral("settings-window-small-screen"));
        // Every page fits the column's width: nothing scrolls sideways, nothing is cut.
        for (SettingsKitUI::SettingsCell* cell : sections->cells()) {
            SCOPED_TRACE(cell->title().toStdString());
            // Emitting activated switches to the cell's page, and processing events lets its
            // layout settle before anything is measured.
            emit cell->activated();
            QCoreApplication::processEvents();
            EXPECT_FALSE(pageScroll->horizontalScrollBar()->isVisibleTo(window));
            EXPECT_LE(pageScroll->widget()->width(), pageScroll->viewport()->width());
            // Comparing with an empty list makes a failure print every cut widget and text found.
            EXPECT_EQ(cutOff(*pageScroll->widget()), QStringList());
            for (const CustomPresetRow* row : pageScroll->widget()->findChildren<CustomPresetRow*>())
                EXPECT_EQ(row->shownName(), row->preset().name) << "shortened with room to spare";
            for (VocabularyRuleRow* row : pageScroll->widget()->findChildren<VocabularyRuleRow*>()) {
                SCOPED_TRACE(row->incorrectField()->text().toStdString());
                EXPECT_EQ(test::unusedRoom(*row), 0) << "fields narrower than their row";
                EXPECT_TRUE(test::showsItsStart(*row->incorrectField()));
                EXPECT_TRUE(test::showsItsStart(*row->correctField()));
            }
            // Only the first opening renders the ends of the vocabulary and presets pages, after
            // scrolling each to its bottom.
            const QString page = cell->title().toLower();
            if (!c.kept.isValid() && (page == QLatin1String("vocabulary") || page == QLatin1String("presets"))) {
                pageScroll->verticalScrollBar()->setValue(pageScroll->verticalScrollBar()->maximum());
                test::renderForGallery(*window, QStringLiteral("settings-window-small-screen-%1-end").arg(page));
            }
        }
        // The window is closed and deleted, so the next case opens it again from its own kept
        // frame.
        closeAndDelete(window);
    }
}

TEST_F(SmallScreenTest, TheOnboardingOpensOnThePointersScreenWithItsButtonsOnEveryStep)
{
    // Four runs in all: each screen, with and without a compositor.
    for (const bool compositor : {false, true}) {
        for (QScreen* screen : {&primary(), &second()}) {
            SCOPED_TRACE(std::string(compositor ? "composited, " : "no compositor, ") + screen->name().toStdString());
            desktop.compositor = compositor;
            pointAt(*screen);
            // A new presenter is made for each run, so its window opens on the screen the pointer
            // now points at.
            OnboardingWindowPresenter onboarding(model.onboardingViewModel(), onboardingServices);
            onboarding.present();
            OnboardingView& view = *onboarding.window().view();
            QWidget& window = *onboarding.window().window();
            expectReachable(window, *screen, {view.continueButton()});
            OnboardingViewModel& flow = model.onboardingViewModel();
            QScrollBar* stepScroll = view.findChild<QScrollArea*>("stepScroll")->verticalScrollBar();
            // Walks every step up to Completion. Each pass scrolls to the end, moves on, and
            // checks the new step.
            while (flow.currentStep() != OnboardingStep::Completion) {
                stepScroll->setValue(stepScroll->maximum());  // the user read the step to its end
                flow.next();
                flow.updateCanProceed();
                SCOPED_TRACE(int(flow.currentStep()));
                // The completion step is not checked for the back and continue buttons.
                if (flow.currentStep() != OnboardingStep::Completion)
                    expectReachable(window, *screen, {view.backButton(), view.continueButton()});
                // Events are processed so the view can react to the step change before its scroll
                // position is read.
                QCoreApplication::processEvents();
                EXPECT_EQ(stepScroll->value(), 0) << "the next step shows from its top";
                if (!compositor && screen == &primary() && flow.currentStep() == OnboardingStep::Presets)
                    test::renderForGallery(window, QStringLiteral("onboarding-window-small-screen"));
            }
            closeAndDelete(&window);
            // Resetting the flow lets the next run start again from the first step.
            model.onboardingViewModel().reset();
        }
    }
}

TEST_F(SmallScreenTest, TheUpdateWindowOpensWithItsButtonsInReach)
{
    UpdateManagerService service{updates};
    AutoUpdateKit::UpdateManifest offered = release("2.1", 42, true);
    offered.releaseNotes.plainText = QStringLiteral("Faster paste.");
    // The check answers with this manifest, and the check must succeed before showUpdateWindow has
    // an update to show.
    updaters.steps.check.answer(offered);
    ASSERT_TRUE(test::succeeded(service.checkForUpdates(true)));

    for (QScreen* screen : {&primary(), &second()}) {
        SCOPED_TRACE(screen->name().toStdString());
        pointAt(*screen);
        service.showUpdateWindow();
        // Returns null if no UpdateView is shown, which the next line rejects.
        UpdateView* view = shownWindow<UpdateView>();
        ASSERT_NE(view, nullptr);
        expectReachable(*view, *screen,
                        {view->findChild<QWidget*>("installButton"), view->findChild<QWidget*>("skipButton"),
                         view->findChild<QWidget*>("remindButton")});
        if (screen == &primary())
            test::renderForGallery(*view, QStringLiteral("update-window-small-screen"));
        // Release notes open in their own window, which is checked against the same screen as the
        // update view.
        view->findChild<QPushButton*>("releaseNotesButton")->click();
        ASSERT_NE(view->releaseNotes(), nullptr);
        expectReachable(*view->releaseNotes(), *screen, {view->releaseNotes()->findChild<QWidget*>("closeButton")});
        // The notes window is closed before the update view is deleted.
        view->releaseNotes()->close();
        closeAndDelete(view);
    }
}

TEST_F(SmallScreenTest, SheetsAndQuestionsOfTheSettingsWindowOpenInsideItsScreen)
{
    // The update sheet below needs the updater, so the test stops here without one.
    ASSERT_NE(updates.updater(), nullptr);
    settingsWindow.show();
    QWidget* parent = settingsWindow.controller().window();
    // The parent is exposed first, so the dialogs that follow are placed relative to a shown
    // window on the primary screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(parent));

    CustomPresetEditor* editor = CustomPresetEditor::present(parent, std::nullopt, services.clock, {});
    expectReachable(*editor, primary(), {editor->saveButton(), editor->cancelButton(), editor->closeButton()});
    editor->iconButton()->click();
    ASSERT_NE(editor->symbolPicker(), nullptr);
    // With no controls listed, only the picker's frame is checked against the screen's free area.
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
    // The buttons are gathered into a widget list, the form expectReachable takes.
    for (QAbstractButton* button : question->buttons())
        buttons << button;
    expectReachable(*question, primary(), buttons);
    closeAndDelete(question);
}

}  // namespace
