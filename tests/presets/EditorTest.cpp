/*
 * Drives CustomPresetEditor as a shown window over a dark parent, checking its labels, live
 * counters, save gating, keyboard handling, icon picker, example cards and discard question. Each
 * test opens an editor through present with the fixture clock and a callback that appends each
 * handed-over preset to `saved`, so the tests see exactly what was saved and how many times. The
 * editor is held in a QPointer: tests pump the event loop after a save, cancel or close and then
 * expect it to be null, showing that the editor deletes itself on closing. The validation rules
 * belong to the draft; here they show up as Save's enabled state, its tooltip, the reason label
 * and the counter colours.
 */
#include "overlay/CustomButtonStyle.h"
#include "presets/CustomPresetEditor.h"
#include "presets/PresetsFixture.h"
#include "presets/PlainSymbolButton.h"
#include "support/QtPrinters.h"

#include "SettingsKitUI/Environment.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QTest>

using namespace ondral;

namespace {

// Keeps the parent, a guarded pointer to the current editor and every preset handed back by the
// save callback.
class PresetEditorTest : public test::PresetsTest {
protected:
    // An editor in a dark window, shown; saved presets land in `saved`.
    CustomPresetEditor& open(std::optional<CustomPreset> editing = std::nullopt)
    {
        // Each call makes a fresh dark parent, and the error-colour check resolves its theme
        // colour against the editor's palette.
        parent = std::make_unique<QWidget>();
        parent->setPalette(test::DarkHost::darkPalette());
        parent->show();
        // present shows the editor and returns it. The callback is the only way a preset leaves
        // the editor, so an empty `saved` means nothing was handed over.
        editor = CustomPresetEditor::present(parent.get(), std::move(editing), clock,
                                             [this](const CustomPreset& p) { saved << p; });
        QCoreApplication::processEvents();
        return *editor;
    }

    // Has a description, a non-default icon and a last-use time, so edit tests can see which of
    // these survive saving.
    static CustomPreset standup()
    {
        CustomPreset p = preset(QStringLiteral("Standup"), QStringLiteral("Daily notes"));
        p.icon = QStringLiteral("person.3");
        p.lastUsedAt = QDateTime(QDate(2026, 1, 1), QTime(10, 0), Qt::UTC);
        return p;
    }

    std::unique_ptr<QWidget> parent;
    // Goes null once the editor is deleted, which tests use to see that closing destroyed it.
    QPointer<CustomPresetEditor> editor;
    QList<CustomPreset> saved;
};

}  // namespace

TEST_F(PresetEditorTest, ANewPresetStartsEmptyWithAStarAndCannotBeSaved)
{
    CustomPresetEditor& e = open();
    EXPECT_EQ(e.size(), QSize(600, 700));
    EXPECT_EQ(e.titleLabel()->text(), QStringLiteral("Create Custom Preset"));
    EXPECT_EQ(e.iconButton()->symbol(), QStringLiteral("star"));
    EXPECT_EQ(e.nameField()->placeholderText(), QStringLiteral("e.g., Code Review Feedback"));
    EXPECT_EQ(e.descriptionField()->placeholderText(), QStringLiteral("Brief description of what this preset does"));
    EXPECT_EQ(e.nameCounter()->text(), QStringLiteral("0/30 characters"));
    EXPECT_EQ(e.descriptionCounter()->text(), QStringLiteral("0/100 characters"));
    EXPECT_EQ(e.instructionsCounter()->text(), QStringLiteral("0/500 characters"));
    EXPECT_EQ(e.saveButton()->text(), QStringLiteral("Create Preset"));
    // Disabled from the start, because a new draft has neither a name nor instructions.
    EXPECT_FALSE(e.saveButton()->isEnabled());
    // Where a custom preset is made it says what becomes of its instructions.
    auto* note = e.findChild<QLabel*>(QStringLiteral("instructionsNotApplied"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(),
              QStringLiteral("Instructions of custom presets are not applied yet: dictations are pasted without them."));
    test::renderForGallery(e, QStringLiteral("presets-editor-new"));
}

TEST_F(PresetEditorTest, TypingCountsLiveAndEnablesSaveOnlyWhileEveryLimitHolds)
{
    CustomPresetEditor& e = open();
    QTest::keyClicks(e.nameField(), QStringLiteral("Review"));
    // Counters follow each keystroke without any explicit refresh.
    EXPECT_EQ(e.nameCounter()->text(), QStringLiteral("6/30 characters"));
    EXPECT_FALSE(e.saveButton()->isEnabled());  // no instructions yet
    QTest::keyClicks(e.instructionsEditor(), QStringLiteral("x"));
    EXPECT_TRUE(e.saveButton()->isEnabled());

    // Past a limit nothing is cut; Save waits until the text fits again.
    QTest::keyClicks(e.descriptionField(), QString(101, QLatin1Char('d')));
    EXPECT_EQ(e.descriptionField()->text().size(), 101);
    EXPECT_EQ(e.descriptionCounter()->text(), QStringLiteral("101/100 characters"));
    EXPECT_FALSE(e.saveButton()->isEnabled());
    QTest::keyClick(e.descriptionField(), Qt::Key_Backspace);
    EXPECT_TRUE(e.saveButton()->isEnabled());
    QTest::keyClicks(e.nameField(), QString(25, QLatin1Char('n')));
    // 6 + 25 = 31 characters puts the name one over its limit.
    EXPECT_EQ(e.nameCounter()->text(), QStringLiteral("31/30 characters"));
    EXPECT_FALSE(e.saveButton()->isEnabled());
}

TEST_F(PresetEditorTest, ReturnSavesOnlyAValidDraftAndSavingHandsOverOnePresetThenCloses)
{
    CustomPresetEditor& e = open();
    QTest::keyClicks(e.nameField(), QStringLiteral("  Review  "));
    // Return in the name field without instructions saves nothing and keeps the editor open.
    QTest::keyClick(e.nameField(), Qt::Key_Return);
    EXPECT_TRUE(saved.isEmpty());
    EXPECT_TRUE(e.isVisible());

    // Return in the instructions starts a new line.
    QTest::keyClicks(e.instructionsEditor(), QStringLiteral("First"));
    QTest::keyClick(e.instructionsEditor(), Qt::Key_Return);
    QTest::keyClicks(e.instructionsEditor(), QStringLiteral("Second"));
    EXPECT_TRUE(saved.isEmpty());

    // Once the draft is valid, Return in a single-line field saves exactly once.
    QTest::keyClick(e.nameField(), Qt::Key_Return);
    ASSERT_EQ(saved.size(), 1);
    // The padding spaces in the name are kept, because the draft does not trim.
    EXPECT_EQ(saved[0].name, QStringLiteral("  Review  "));
    EXPECT_EQ(saved[0].instructions, QStringLiteral("First\nSecond"));
    // The description was never touched, so it is left out.
    EXPECT_EQ(saved[0].description, std::nullopt);
    EXPECT_EQ(saved[0].icon, QStringLiteral("star"));
    // createdAt comes from the clock passed to present.
    EXPECT_EQ(saved[0].createdAt, clock.now());
    QCoreApplication::processEvents();
    EXPECT_TRUE(editor.isNull());  // closed and gone
}

TEST_F(PresetEditorTest, AnEditedPresetShowsItsValuesAndKeepsItsIdentity)
{
    CustomPreset original = standup();
    original.description = std::nullopt;
    CustomPresetEditor& e = open(original);
    EXPECT_EQ(e.titleLabel()->text(), QStringLiteral("Edit Custom Preset"));
    EXPECT_EQ(e.iconButton()->symbol(), QStringLiteral("person.3"));
    EXPECT_EQ(e.nameField()->text(), QStringLiteral("Standup"));
    EXPECT_EQ(e.descriptionField()->text(), QString());
    EXPECT_EQ(e.instructionsEditor()->toPlainText(), original.instructions);
    EXPECT_EQ(e.saveButton()->text(), QStringLiteral("Save Changes"));
    // An unchanged but valid edit can be saved at once, so Save is not gated on there being
    // changes.
    EXPECT_TRUE(e.saveButton()->isEnabled());
    test::renderForGallery(e, QStringLiteral("presets-editor-edit"));

    QTest::mouseClick(e.saveButton(), Qt::LeftButton);
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].id, original.id);
    EXPECT_EQ(saved[0].createdAt, original.createdAt);
    // Saving an edit clears the last-use time that standup() set.
    EXPECT_EQ(saved[0].lastUsedAt, std::nullopt);
    EXPECT_TRUE(saved[0].isCloudProcessingRequired);
}

TEST_F(PresetEditorTest, CancelAndTheCloseButtonSaveNothing)
{
    for (const bool viaClose : {false, true}) {
        CustomPresetEditor& e = open(standup());
        QTest::keyClicks(e.nameField(), QStringLiteral(" changed"));
        // The draft has changed, yet both Cancel and the close button close at once, without the
        // discard question that Escape raises.
        QTest::mouseClick(viaClose ? static_cast<QWidget*>(e.closeButton()) : e.cancelButton(), Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_TRUE(editor.isNull()) << viaClose;
    }
    EXPECT_TRUE(saved.isEmpty());
}

TEST_F(PresetEditorTest, UseReplacesOnlyTheInstructions)
{
    CustomPresetEditor& e = open();
    QTest::keyClicks(e.instructionsEditor(), QStringLiteral("my own words"));
    ASSERT_EQ(e.exampleCards().size(), 2);
    // Index 1 is the blog outline, whose 126-character instructions then appear in the counter.
    QTest::mouseClick(e.exampleCards()[1]->useButton(), Qt::LeftButton);
    EXPECT_EQ(e.instructionsEditor()->toPlainText(), presetExamples()[1].instructions);
    // Both the text box and the draft must hold the example text, so writing the box also updates
    // the draft.
    EXPECT_EQ(e.draft().instructions, presetExamples()[1].instructions);
    EXPECT_EQ(e.instructionsCounter()->text(), QStringLiteral("126/500 characters"));
    EXPECT_EQ(e.nameField()->text(), QString());
    EXPECT_EQ(e.iconButton()->symbol(), QStringLiteral("star"));
    EXPECT_FALSE(e.saveButton()->isEnabled());  // still no name
}

TEST_F(PresetEditorTest, TheIconPickerMarksTheChosenIconAndAChoiceClosesIt)
{
    CustomPresetEditor& e = open();
    QTest::mouseClick(e.iconButton(), Qt::LeftButton);
    SymbolPicker* picker = e.symbolPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->size(), QSize(500, 500));
    ASSERT_EQ(picker->cells().size(), 36);
    EXPECT_TRUE(picker->cell(QStringLiteral("star"))->isChosen());
    test::renderForGallery(*picker, QStringLiteral("presets-icon-picker"));

    // The arrows move by a cell and by a row.
    QTest::keyClick(picker->cell(QStringLiteral("star")), Qt::Key_Down);
    EXPECT_TRUE(picker->cell(QStringLiteral("envelope"))->hasFocus());
    QTest::keyClick(picker->cell(QStringLiteral("envelope")), Qt::Key_Right);
    EXPECT_TRUE(picker->cell(QStringLiteral("envelope.fill"))->hasFocus());

    // One click chooses the icon, closes the picker and updates the button.
    QTest::mouseClick(picker->cell(QStringLiteral("book")), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(e.symbolPicker() == nullptr);
    EXPECT_EQ(e.iconButton()->symbol(), QStringLiteral("book"));

    // Reopened, it marks the new icon; the close button changes nothing.
    e.chooseIcon();
    ASSERT_NE(e.symbolPicker(), nullptr);
    EXPECT_TRUE(e.symbolPicker()->cell(QStringLiteral("book"))->isChosen());
    EXPECT_FALSE(e.symbolPicker()->cell(QStringLiteral("star"))->isChosen());
    // Closing without a choice keeps book in the draft.
    QTest::mouseClick(e.symbolPicker()->closeButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(e.draft().icon, QStringLiteral("book"));
}

TEST_F(PresetEditorTest, AnIconOutsideThePickerIsShownMarksNoCellAndIsKept)
{
    CustomPreset original = standup();
    original.icon = QStringLiteral("no.such.symbol");
    CustomPresetEditor& e = open(original);
    EXPECT_EQ(e.iconButton()->symbol(), QStringLiteral("no.such.symbol"));
    e.chooseIcon();
    ASSERT_NE(e.symbolPicker(), nullptr);
    // The unknown symbol matches no cell, so none is marked.
    for (SymbolCell* cell : e.symbolPicker()->cells())
        EXPECT_FALSE(cell->isChosen());
    // Rejecting the picker and saving directly keeps the unknown icon rather than falling back to
    // star.
    e.symbolPicker()->reject();
    e.save();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].icon, QStringLiteral("no.such.symbol"));
}

TEST_F(PresetEditorTest, ACounterOverItsLimitShowsInTheErrorColourAndTheDisabledSaveSaysWhy)
{
    CustomPresetEditor& e = open();
    // The expected error colour is resolved from the theme against the editor's palette, then
    // compared with each counter's WindowText colour.
    const QColor error = SettingsKitUI::settingsTheme(e).errorColor.resolve(e.palette());
    const auto ink = [](const QLabel* label) { return label->palette().color(QPalette::WindowText); };
    const struct {
        const char* step;
        std::function<void()> type;
        const char* reason;
        bool nameOver, descriptionOver;
    } steps[] = {
        {"empty", [] {}, "Give the preset a name.", false, false},
        {"a name", [&] { QTest::keyClicks(e.nameField(), QStringLiteral("Review")); }, "Write the instructions.", false, false},
        {"instructions", [&] { QTest::keyClicks(e.instructionsEditor(), QStringLiteral("x")); }, "", false, false},
        {"a long description", [&] { QTest::keyClicks(e.descriptionField(), QString(101, QLatin1Char('d'))); },
         "The description is longer than 100 characters.", false, true},
        {"a long name too", [&] { QTest::keyClicks(e.nameField(), QString(25, QLatin1Char('n'))); },
         "The name is longer than 30 characters.", true, true},
    };
    // The steps run in order on one editor, each adding to what came before, so the reason moves
    // along the form: no name, no instructions, valid, long description, and finally the long
    // name, which outranks the long description.
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        s.type();
        const QString reason = QString::fromLatin1(s.reason);
        EXPECT_EQ(e.saveButton()->isEnabled(), reason.isEmpty());
        EXPECT_EQ(e.invalidReasonLabel()->isVisible(), !reason.isEmpty());
        EXPECT_EQ(e.invalidReasonLabel()->text(), reason);
        // A disabled Save carries the same reason as its tooltip, and a valid draft clears it.
        EXPECT_EQ(e.saveButton()->toolTip(), reason);
        EXPECT_EQ(ink(e.nameCounter()) == error, s.nameOver);
        EXPECT_EQ(ink(e.descriptionCounter()) == error, s.descriptionOver);
        // The instructions stay at one character throughout, so their counter is never drawn in
        // the error colour.
        EXPECT_NE(ink(e.instructionsCounter()), error);
    }
}

TEST_F(PresetEditorTest, EscapeOnAChangedDraftAsksBeforeDiscardingIt)
{
    // Unchanged: Escape closes at once.
    QTest::keyClick(open(standup()).nameField(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(editor.isNull());

    CustomPresetEditor& e = open(standup());
    QTest::keyClicks(e.nameField(), QStringLiteral(" changed"));
    const QString typed = e.nameField()->text();
    // Once the name has changed, Escape asks instead of closing.
    QTest::keyClick(e.nameField(), Qt::Key_Escape);
    QPointer<QMessageBox> question = e.discardConfirmation();
    ASSERT_FALSE(question.isNull());
    EXPECT_TRUE(question->isVisible());
    EXPECT_EQ(question->text(), QStringLiteral("Discard Changes?"));
    // A second Escape while the question is open must not stack another box.
    QTest::keyClick(e.nameField(), Qt::Key_Escape);
    EXPECT_EQ(e.findChildren<QMessageBox*>().size(), 1) << "one question at a time";

    // Keeping the draft leaves the editor as it was.
    QTest::keyClick(question, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(question.isNull());
    ASSERT_FALSE(editor.isNull());
    EXPECT_EQ(e.nameField()->text(), typed);

    QTest::keyClick(e.nameField(), Qt::Key_Escape);
    ASSERT_NE(e.discardConfirmation(), nullptr);
    // Confirming through confirmButton discards the draft: the editor closes and nothing is saved.
    e.discardConfirmation()->findChild<QPushButton*>(QStringLiteral("confirmButton"))->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(editor.isNull());
    EXPECT_TRUE(saved.isEmpty());
}

TEST_F(PresetEditorTest, GalleryOverTheLimit)
{
    CustomPreset original = standup();
    // The name is 39 characters, and 35 repeats of a 15-character sentence make 525, so an edited
    // preset can open already over both limits with Save disabled.
    original.name = QStringLiteral("A name that runs past thirty characters");
    original.instructions = QStringLiteral("Keep it short. ").repeated(35);
    CustomPresetEditor& e = open(original);
    EXPECT_EQ(e.nameCounter()->text(), QStringLiteral("39/30 characters"));
    EXPECT_EQ(e.instructionsCounter()->text(), QStringLiteral("525/500 characters"));
    EXPECT_FALSE(e.saveButton()->isEnabled());
    test::renderForGallery(e, QStringLiteral("presets-editor-over-limit"));
}
