// Every window and dialog the application opens takes the look of its
// settings (the tray menu, a menu, keeps the desktop's), a dialog offers
// neither minimise nor maximise, and Escape closes them.
#include "app/DesktopApplication.h"
#include "app/UpdateManagerService.h"

#include "app/ApplicationWindows.h"
#include "support/FutureResults.h"
#include "support/Gallery.h"

#include "overlay/WindowLook.h"
#include "overlay/CustomButtonStyle.h"
#include "presets/CustomPresetEditor.h"
#include "presets/PlainSymbolButton.h"
#include "presets/PresetViewSupport.h"
#include "presets/SymbolPicker.h"
#include "settings/AdvancedSettingsSection.h"
#include "shortcuts/SettingsShortcutRow.h"
#include "shortcuts/ShortcutsSettingsSection.h"
#include "update/UpdateWindow.h"

#include "SettingsKitUI/SettingsView.h"

#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QTest>

using namespace ondral;
using namespace ondral::test::update;

namespace {

// Besides its checks, the fixture records in seen the objectName of each window that passed
// through them, so the test can end by comparing that set with the windows it meant to open.
class WindowLookTest : public test::ApplicationWindows {
protected:
    // Checks every window and dialog shown now, less menus, tool tips and
    // floating panels (a window-modal message box is a sheet).
    void expectTheLookOnEveryShownWindow()
    {
        // Lets pending events run first, so what the step before posted (a window shown, a palette
        // set) is handled before anything is read.
        QCoreApplication::processEvents();
        // The reference palette, read once per call and compared role by role against each window
        // below.
        const QPalette look = windowPalette();
        for (QWidget* window : QApplication::topLevelWidgets()) {
            const Qt::WindowType type = window->windowType();
            // Only visible top-level widgets of type Window, Dialog or Sheet are checked; popups,
            // tool tips, tools and hidden windows are skipped.
            if (!window->isVisible() || (type != Qt::Window && type != Qt::Dialog && type != Qt::Sheet))
                continue;
            SCOPED_TRACE(window->objectName().toStdString());
            // A set, so the settings window, which stays open through most checks, is counted once
            // however often it is met.
            seen << window->objectName();
            // Seven roles are compared; on a mismatch the streamed role prints as its enum number.
            for (const auto role : {QPalette::Window, QPalette::WindowText, QPalette::Button, QPalette::ButtonText,
                                    QPalette::Base, QPalette::Text, QPalette::Highlight})
                EXPECT_EQ(window->palette().color(role), look.color(role)) << role;
            // Only QDialog subclasses, QMessageBox included, get the button and size checks; a
            // plain Window-typed widget does not.
            if (qobject_cast<QDialog*>(window)) {
                // Passes only when both hints are off, since the AND with the two bits together
                // must be zero.
                EXPECT_FALSE(window->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
                // Some window managers pass over those hints and offer maximise on whatever can be resized.
                EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "a dialog of a fixed size";
            }
        }
    }

    template <typename Page>
    Page* showPage(const QString& section)
    {
        settingsWindow.show(section);
        return qobject_cast<Page*>(settingsWindow.controller().view()->sections()->currentPage());
    }

    QSet<QString> seen;
};

TEST_F(WindowLookTest, EveryWindowAndDialogTakesTheSettingsLook)
{
    auto* advanced = showPage<AdvancedSettingsSection>(QStringLiteral("advanced"));
    ASSERT_NE(advanced, nullptr);
    QWidget* settings = settingsWindow.controller().window();
    // The reset button opens a confirmation, checked while open and then rejected so it does not
    // linger into the later checks.
    advanced->resetButton()->click();
    expectTheLookOnEveryShownWindow();
    advanced->resetConfirmation()->reject();

    auto* shortcuts = showPage<ShortcutsSettingsSection>(QStringLiteral("shortcuts"));
    ASSERT_NE(shortcuts, nullptr);
    // Control+S on the record row must clash with a shortcut already taken, which is what opens
    // the conflict alert asserted next.
    shortcuts->recordRow()->setHotkey(HotkeyKit::Hotkey(HotkeyKit::KeyCode::S, HotkeyKit::ModifierSet::control));
    ASSERT_TRUE(shortcuts->showingConflictAlert());
    expectTheLookOnEveryShownWindow();
    test::renderForGallery(*shortcuts->conflictAlert(), QStringLiteral("app-window-look-conflict-alert"));
    shortcuts->conflictAlert()->reject();

    CustomPresetEditor* editor = CustomPresetEditor::present(settings, std::nullopt, services.clock, {});
    editor->iconButton()->click();
    expectTheLookOnEveryShownWindow();
    editor->symbolPicker()->reject();
    // With a name typed the editor has unsaved text, so Escape asks for a discard confirmation
    // instead of closing it.
    QTest::keyClicks(editor->nameField(), QStringLiteral("Standup"));
    QTest::keyClick(editor, Qt::Key_Escape);
    ASSERT_NE(editor->discardConfirmation(), nullptr);
    expectTheLookOnEveryShownWindow();
    editor->discardConfirmation()->reject();
    closeAndDelete(editor);
    QMessageBox* deletion = askToDeletePreset(settings, QStringLiteral("Standup"), [] {});
    expectTheLookOnEveryShownWindow();
    deletion->reject();

    ASSERT_NE(updates.updater(), nullptr);
    // The sheet offers release 2.1 against the running version 1.4.0.
    QDialog* sheet = openUpdateSheet(settings, *updates.updater(), release("2.1"), QStringLiteral("1.4.0"), services.defaults);
    expectTheLookOnEveryShownWindow();
    QTest::keyClick(sheet, Qt::Key_Escape);
    closeAndDelete(settings);

    UpdateManagerService service{updates};
    AutoUpdateKit::UpdateManifest offered = release("2.1");
    // Release notes are set, so the update window has notes for releaseNotesButton to open.
    offered.releaseNotes.plainText = QStringLiteral("Faster paste.");
    updaters.steps.check.answer(offered);
    ASSERT_TRUE(test::succeeded(service.checkForUpdates(true)));
    service.showUpdateWindow();
    auto* update = shownWindow<UpdateView>();
    ASSERT_NE(update, nullptr);
    update->findChild<QPushButton*>(QStringLiteral("releaseNotesButton"))->click();
    ASSERT_NE(update->releaseNotes(), nullptr);
    expectTheLookOnEveryShownWindow();
    test::renderForGallery(*update->releaseNotes(), QStringLiteral("app-window-look-release-notes"));
    QTest::keyClick(update->releaseNotes(), Qt::Key_Escape);
    // Lets the close caused by Escape be handled before releaseNotes() is read again.
    QCoreApplication::processEvents();
    EXPECT_EQ(update->releaseNotes(), nullptr) << "Escape closes the release notes";
    QTest::keyClick(update, Qt::Key_Escape);
    EXPECT_FALSE(update->isVisible()) << "Escape closes the update window";
    // Runs the deleteLater calls already posted, such as the update window closed on Escape, which
    // processEvents does not do.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    DesktopApplication desktopApplication;
    desktopApplication.orderFrontAboutPanel();
    expectTheLookOnEveryShownWindow();
    auto* about = shownWindow<QMessageBox>();
    ASSERT_NE(about, nullptr);
    test::renderForGallery(*about, QStringLiteral("app-window-look-about"));
    QTest::keyClick(about, Qt::Key_Escape);
    EXPECT_FALSE(about->isVisible()) << "Escape closes the about panel";

    OnboardingWindowPresenter onboarding(model.onboardingViewModel(), onboardingServices);
    onboarding.present();
    expectTheLookOnEveryShownWindow();
    closeAndDelete(onboarding.window().window());

    // Twelve names; a window that never passed through the checks, or whose objectName changed,
    // makes this comparison fail.
    EXPECT_EQ(seen, (QSet<QString>{"settingsWindow", "confirmation", "conflictAlert", "customPresetEditor",
                                   "symbolPicker", "discardConfirmation", "deletePresetConfirmation", "updateSheet",
                                   "UpdateView", "ReleaseNotesView", "aboutPanel", "onboardingWindow"}))
        << "the windows met; names as set in the views";
}

}  // namespace
