/*
 * Drives a PresetChooser through the fixture's preset manager and checks its rows, its custom
 * section, its selection marks and when it asks to close. Each test adds presets or sets the
 * host's two State values, builds the chooser with makeChooser, then reads rows back through
 * systemRows and customRows or clicks them with QTest. Selection moves both ways: the host's
 * preset and custom bindings decide which row is marked, and a click writes back through those
 * bindings and also through the manager. Closing is observed only as dismissRequested on the
 * chooser's model; the popover test instead watches a PresetChooserPopover, built straight on the
 * manager, delete itself.
 */
#include "presets/CustomPresetEditor.h"
#include "presets/PresetChooser.h"
#include "presets/PresetChooserModel.h"
#include "presets/PresetViewSupport.h"
#include "presets/PresetsFixture.h"
#include "presets/PlainSymbolButton.h"
#include "support/QtPrinters.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

using namespace ondral;
using SettingsKitUI::State;

namespace {

// Holds the chooser together with the two host-side selection states it binds to, so each test can
// drive the selection from outside the manager.
class PresetChooserTest : public test::PresetsTest {
protected:
    // A chooser over the host's own selection (two states), as a host that is not the manager would give.
    PresetChooser& makeChooser()
    {
        // The model gets bindings to selectedPreset and selectedCustom rather than the manager's
        // own selection, so marks follow these states, while clicks are expected to update the
        // manager as well. Assigning a new chooser replaces and destroys any earlier one.
        chooser = std::make_unique<PresetChooser>(
            std::make_unique<PresetChooserModel>(manager, selectedPreset.binding(), selectedCustom.binding()), clock);
        chooser->show();
        // Showing and pumping the event loop once gives a shown, laid-out widget, so the
        // visibility and size checks in the tests see real values.
        QCoreApplication::processEvents();
        return *chooser;
    }

    // Collects the text of every marked row, system rows first and then custom rows, so a test can
    // assert that exactly one row is marked, or none.
    QStringList selectedRows() const
    {
        QStringList out;
        for (CompactPresetMenuItem* row : chooser->systemRows()) {
            if (row->isSelected())
                out << row->text();
        }
        for (CompactCustomPresetMenuItem* row : chooser->customRows()) {
            if (row->isSelected())
                out << row->text();
        }
        return out;
    }

    // Starts on Raw with no custom preset chosen; tests change these before or after building the
    // chooser to see the marks follow.
    State<TranscriptionPreset> selectedPreset{TranscriptionPreset::Raw};
    State<OptionalCustomPreset> selectedCustom;
    // Declared after the two states, so it is destroyed before them and never outlives the values
    // its bindings read.
    std::unique_ptr<PresetChooser> chooser;
};

}  // namespace

TEST_F(PresetChooserTest, TheCustomSectionShowsOnlyWithCustomPresets)
{
    PresetChooser& c = makeChooser();
    // The width stays 220 with or without a custom section, and it is checked again below once the
    // list scrolls.
    EXPECT_EQ(c.width(), 220);
    QStringList system;
    QList<bool> clouds;
    for (CompactPresetMenuItem* row : c.systemRows()) {
        system << row->text();
        clouds << row->showsCloud();
    }
    EXPECT_EQ(system, (QStringList{"None", "Correct Grammar", "Professional Email", "Meeting Notes"}));
    // Only None shows no cloud mark; the other three system presets show one, and custom rows show
    // none, as checked below.
    EXPECT_EQ(clouds, (QList<bool>{false, true, true, true}));
    // With no custom presets the section title and note stay hidden, yet the create button is
    // still shown.
    EXPECT_FALSE(c.customTitle()->isVisible());
    EXPECT_FALSE(c.customNote()->isVisible());
    EXPECT_TRUE(c.createButton()->isVisible());
    EXPECT_EQ(c.createButton()->text(), QStringLiteral("Create Custom Preset"));

    // Only the manager changes here; the chooser must rebuild its custom section from it without
    // being made again.
    addPresets(2);
    EXPECT_TRUE(c.customTitle()->isVisible());
    EXPECT_TRUE(c.customNote()->isVisible()) << "where a custom preset is chosen, it says its instructions are not applied";
    EXPECT_EQ(c.customNote()->text(), kCustomInstructionsNotApplied);
    ASSERT_EQ(c.customRows().size(), 2);
    EXPECT_EQ(c.customRows()[1]->text(), QStringLiteral("Preset 2"));
    EXPECT_FALSE(c.customRows()[0]->showsCloud());
    QStringList titles;
    for (QLabel* label : c.findChildren<QLabel*>())
        titles << label->text();
    // The headings are found among all child labels, not through an accessor, so both must exist
    // as QLabel children.
    EXPECT_TRUE(titles.contains(QStringLiteral("SYSTEM")) && titles.contains(QStringLiteral("CUSTOM")));

    // Many rows scroll within 300.
    addPresets(15);
    // Seventeen custom rows (2 + 15) plus four system rows exceed the cap, so the scroll area
    // stops at 300 high while the width stays 220.
    EXPECT_EQ(c.scrollArea()->height(), 300);
    EXPECT_EQ(c.width(), 220);
    test::renderForGallery(c, QStringLiteral("presets-chooser-scrolling"));
}

TEST_F(PresetChooserTest, OnlyTheSelectedCustomPresetIsMarkedWhileThereIsOne)
{
    addPresets(2);
    selectedPreset.setValue(TranscriptionPreset::Email);
    makeChooser();
    // With no custom preset chosen, the system binding alone decides the mark.
    EXPECT_EQ(selectedRows(), QStringList{"Professional Email"});

    // Setting a custom preset through the host binding moves the only mark to it, even though
    // Email is still the system selection.
    selectedCustom.setValue(manager.customPresets()[1]);
    EXPECT_EQ(selectedRows(), QStringList{"Preset 2"});

    // A selected custom preset that is not in the list marks nothing.
    selectedCustom.setValue(preset(QStringLiteral("Elsewhere")));
    EXPECT_TRUE(selectedRows().isEmpty());
}

TEST_F(PresetChooserTest, ChoosingSelectsThroughTheBindingsAndTheManagerThenAsksToClose)
{
    addPresets(1);
    PresetChooser& c = makeChooser();
    // Closing is seen only through the model's dismissRequested signal, counted from here on.
    QSignalSpy dismissed(&c.model(), &PresetChooserModel::dismissRequested);

    // A custom choice writes the custom binding and the manager, emits one dismissal, and leaves
    // the system binding as it was.
    QTest::mouseClick(c.customRows()[0], Qt::LeftButton);
    EXPECT_EQ(dismissed.count(), 1);
    ASSERT_TRUE(selectedCustom.value());
    EXPECT_EQ(selectedCustom.value()->id, manager.customPresets()[0].id);
    EXPECT_EQ(manager.selectedCustomPreset()->id, manager.customPresets()[0].id);
    EXPECT_EQ(selectedPreset.value(), TranscriptionPreset::Raw);  // left as it was

    // Index 3 is Meeting Notes in the fixed system order; choosing it clears the custom choice in
    // both the binding and the manager.
    QTest::mouseClick(c.systemRows()[3], Qt::LeftButton);
    EXPECT_EQ(dismissed.count(), 2);
    EXPECT_EQ(selectedPreset.value(), TranscriptionPreset::Meeting);
    EXPECT_EQ(selectedCustom.value(), std::nullopt);
    EXPECT_EQ(manager.selectedPreset(), TranscriptionPreset::Meeting);
    EXPECT_EQ(manager.selectedCustomPreset(), std::nullopt);

    // The active preset again still selects and closes.
    QTest::mouseClick(c.systemRows()[3], Qt::LeftButton);
    EXPECT_EQ(dismissed.count(), 3);

    // The close button dismisses through the same signal as a choice does.
    QTest::mouseClick(c.closeButton(), Qt::LeftButton);
    EXPECT_EQ(dismissed.count(), 4);
}

TEST_F(PresetChooserTest, CreateAndEditOpenTheEditorAndKeepTheChooserOpen)
{
    addPresets(1);
    PresetChooser& c = makeChooser();
    QSignalSpy dismissed(&c.model(), &PresetChooserModel::dismissRequested);

    // Edit from the context menu updates in place.
    QMenu* menu = c.customRows()[0]->makeContextMenu();
    QStringList entries;
    for (QAction* action : menu->actions())
        entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(entries, (QStringList{"Edit", "-", "Delete"}));
    menu->actions()[0]->trigger();
    ASSERT_NE(c.editor(), nullptr);
    EXPECT_EQ(c.editor()->nameField()->text(), QStringLiteral("Preset 1"));
    QTest::keyClick(c.editor()->nameField(), Qt::Key_End);
    QTest::keyClicks(c.editor()->nameField(), QStringLiteral("!"));
    // save() is called directly and the loop pumped, so the edit reaches the manager before
    // names() is read.
    c.editor()->save();
    QCoreApplication::processEvents();
    EXPECT_EQ(names(), QStringList{"Preset 1!"});

    // Create opens an empty editor even after an edit, and saving adds.
    QTest::mouseClick(c.createButton(), Qt::LeftButton);
    ASSERT_NE(c.editor(), nullptr);
    EXPECT_EQ(c.editor()->nameField()->text(), QString());
    QTest::keyClicks(c.editor()->nameField(), QStringLiteral("New"));
    QTest::keyClicks(c.editor()->instructionsEditor(), QStringLiteral("Do it."));
    c.editor()->save();
    QCoreApplication::processEvents();
    EXPECT_EQ(names(), (QStringList{"Preset 1!", "New"}));
    EXPECT_EQ(c.customRows().size(), 2);
    EXPECT_EQ(manager.selectedCustomPreset(), std::nullopt);  // a saved preset is not selected
    // Neither editing nor creating asked the chooser to close.
    EXPECT_EQ(dismissed.count(), 0);
}

TEST_F(PresetChooserTest, DeleteFromTheContextMenuAsksLikeThePageAndDeletes)
{
    addPresets(2);
    PresetChooser& c = makeChooser();
    const QUuid first = manager.customPresets()[0].id;
    // The preset about to be deleted is made the selection in both the host binding and the
    // manager, so deleting it can be seen to clear the manager's selection.
    selectedCustom.setValue(manager.customPresets()[0]);
    manager.selectCustomPreset(manager.customPresets()[0]);

    c.customRows()[0]->makeContextMenu()->findChild<QAction*>(QStringLiteral("deleteAction"))->trigger();
    QMessageBox* box = openConfirmation();
    ASSERT_NE(box, nullptr);
    // The question uses the same wording that presetDeletionMessage builds for the settings page.
    EXPECT_EQ(box->informativeText(),
              QStringLiteral("Are you sure you want to delete \"Preset 1\"? This action cannot be undone."));
    // Rejecting keeps both presets.
    box->reject();
    QCoreApplication::processEvents();
    EXPECT_EQ(names(), (QStringList{"Preset 1", "Preset 2"}));

    c.customRows()[0]->makeContextMenu()->findChild<QAction*>(QStringLiteral("deleteAction"))->trigger();
    // Confirming deletes the first preset, clears the manager's custom selection and drops its
    // row, so customRow(first) finds nothing.
    openConfirmation()->findChild<QAbstractButton*>(QStringLiteral("confirmButton"))->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(names(), QStringList{"Preset 2"});
    EXPECT_EQ(manager.selectedCustomPreset(), std::nullopt);
    EXPECT_EQ(c.customRow(first), nullptr);
}

TEST_F(PresetChooserTest, CreateIsDisabledAtTheLimit)
{
    // Nineteen presets leave room for one more; the twentieth disables Create, and a click on the
    // disabled button opens no editor.
    addPresets(19);
    PresetChooser& c = makeChooser();
    EXPECT_TRUE(c.createButton()->isEnabled());
    addPresets(1);
    EXPECT_FALSE(c.createButton()->isEnabled());
    QTest::mouseClick(c.createButton(), Qt::LeftButton);
    EXPECT_EQ(c.editor(), nullptr);
}

TEST_F(PresetChooserTest, ThePopoverClosesOnAChoiceAndOnEscapeAndFollowsTheManager)
{
    addPresets(2);
    // The popover binds to the manager itself, so this selection marks the second custom row on
    // the first pass. That pass then chooses Grammar, which clears the custom choice, so on the
    // Escape pass no custom row is marked, hence the !viaEscape expectation.
    manager.selectCustomPreset(manager.customPresets()[1]);
    for (const bool viaEscape : {false, true}) {
        // The QPointer together with WA_DeleteOnClose lets the test check that each way of closing
        // really destroyed the popover.
        QPointer<PresetChooserPopover> popover = new PresetChooserPopover(manager, clock);
        popover->setAttribute(Qt::WA_DeleteOnClose);
        popover->showAt(QPoint(40, 40));
        QCoreApplication::processEvents();
        ASSERT_TRUE(popover->isVisible());
        EXPECT_EQ(popover->chooser()->width(), 220);
        EXPECT_EQ(popover->chooser()->customRows()[1]->isSelected(), !viaEscape);
        if (!viaEscape) {
            test::renderForGallery(*popover, QStringLiteral("presets-chooser"));
            QTest::mouseClick(popover->chooser()->systemRows()[1], Qt::LeftButton);
            EXPECT_EQ(manager.selectedPreset(), TranscriptionPreset::Grammar);
        } else {
            QTest::keyClick(popover, Qt::Key_Escape);
        }
        // Qt defers deletion on close to the event loop, so the loop is pumped before the pointer
        // is checked for null.
        QCoreApplication::processEvents();
        EXPECT_TRUE(popover.isNull()) << viaEscape;
    }
}
