/*
 * Tests the presets settings page against a PresetManager held by the fixture, driving it with
 * simulated clicks, double clicks, keys and enter events and checking both the manager's stored
 * state and the widgets. Each test seeds presets and a selection first and only then calls
 * makePage, so the page starts from that state. Built-in cards and custom rows each have an active
 * state for the preset in use; rows also carry a separate selected state that makes them the
 * delete target. The fixture's manual clock and scheduler let tests move time for the last-used
 * text.
 */
#include "SettingsKitUI/ThemedMessageBox.h"
#include "overlay/CustomButtonStyle.h"
#include "overlay/DesignSystem.h"
#include "presets/CustomPresetEditor.h"
#include "presets/PresetsFixture.h"
#include "presets/PresetsPageModel.h"
#include "presets/PresetViewSupport.h"
#include "presets/PresetsSettingsSection.h"
#include "presets/PlainSymbolButton.h"
#include "support/QtPrinters.h"

#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTest>

using namespace ondral;
using namespace std::chrono_literals;

namespace {

// Adds the page under test to the presets fixture, with helpers that read its cards and fake a
// pointer entering a widget.
class PresetsPageTest : public test::PresetsTest {
protected:
    // Called after a test has seeded presets and a selection. The page stays a raw pointer next to
    // the DarkHost it is given to, so the helpers below can reach it.
    PresetsSettingsSection& makePage()
    {
        page = new PresetsSettingsSection(manager, clock, scheduler);
        host = std::make_unique<test::DarkHost>(page, 680);
        return *page;
    }

    // Collects the text of every card reporting active; an empty list is how tests see that a
    // custom preset is in use instead.
    QStringList activeCards() const
    {
        QStringList out;
        for (SystemPresetCard* card : page->cards()) {
            if (card->isActive())
                out << card->text();
        }
        return out;
    }

    // Sends a synthetic enter event at local point (5, 5), with the global point mapped from the
    // widget, so a row reacts as if hovered without moving the real cursor.
    static void hover(QWidget& widget)
    {
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), widget.mapToGlobal(QPointF(5, 5)));
        QCoreApplication::sendEvent(&widget, &enter);
    }

    // Null until makePage runs, so activeCards must not be called before it.
    PresetsSettingsSection* page = nullptr;
    std::unique_ptr<test::DarkHost> host;
};

}  // namespace

TEST_F(PresetsPageTest, WithoutCustomPresetsTheListIsAnEmptyStateAndNothingCanBeDeleted)
{
    PresetsSettingsSection& p = makePage();
    EXPECT_TRUE(p.emptyView()->isVisible());
    EXPECT_FALSE(p.presetList()->isVisible());
    const QList<QLabel*> texts = p.emptyView()->findChildren<QLabel*>();
    // The index order below relies on findChildren returning the title label before the hint
    // label.
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0]->text(), QStringLiteral("No custom presets"));
    EXPECT_EQ(texts[1]->text(), QStringLiteral("Create presets for specific workflows like code reviews or blog drafts"));
    EXPECT_TRUE(p.toolbar()->addButton()->isEnabled());
    // Hidden because no row has been picked for delete yet.
    EXPECT_FALSE(p.toolbar()->deleteButton()->isVisible());
    EXPECT_EQ(p.toolbar()->counter()->text(), QStringLiteral("0/20"));
    auto* note = p.findChild<QLabel*>(QStringLiteral("instructionsNotApplied"));
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), kCustomInstructionsNotApplied);

    // The four built-in cards in order; only "None" has no cloud, and the stored choice is marked.
    QStringList cards;
    for (SystemPresetCard* card : p.cards())
        cards << card->text();
    EXPECT_EQ(cards, (QStringList{"None", "Correct Grammar", "Professional Email", "Meeting Notes"}));
    EXPECT_EQ(activeCards(), QStringList{"None"});
    host->render(QStringLiteral("presets-page-empty"));
}

TEST_F(PresetsPageTest, AClickOnACardMakesItActiveAndEndsTheCustomSelection)
{
    // With a custom preset selected before the page exists, no built-in card may show as active.
    addPresets(1);
    manager.selectCustomPreset(manager.customPresets().first());
    PresetsSettingsSection& p = makePage();
    EXPECT_TRUE(activeCards().isEmpty());

    QTest::mouseClick(p.card(TranscriptionPreset::Email), Qt::LeftButton);
    EXPECT_EQ(manager.selectedPreset(), TranscriptionPreset::Email);
    EXPECT_EQ(manager.selectedCustomPreset(), std::nullopt);
    EXPECT_EQ(activeCards(), QStringList{"Professional Email"});
    EXPECT_FALSE(p.rows().first()->isActive());
}

TEST_F(PresetsPageTest, ASingleClickActivatesARowAndADoubleClickAlsoPicksItForDelete)
{
    addPresets(3);
    manager.selectPreset(TranscriptionPreset::Grammar);
    PresetsSettingsSection& p = makePage();
    const QList<CustomPresetRow*> rows = p.rows();
    ASSERT_EQ(rows.size(), 3);

    // Moving the clock makes clock.now() differ from the start, so the lastUsedAt check shows the
    // click stamped the time.
    clock.advance(5min);
    QTest::mouseClick(rows[1], Qt::LeftButton);
    ASSERT_TRUE(manager.selectedCustomPreset());
    EXPECT_EQ(manager.selectedCustomPreset()->name, QStringLiteral("Preset 2"));
    EXPECT_EQ(manager.customPresets()[1].lastUsedAt, clock.now());
    EXPECT_EQ(manager.selectedPreset(), TranscriptionPreset::Grammar);  // kept underneath
    EXPECT_TRUE(rows[1]->isActive());
    // A single click activates only; the delete pick stays empty and the delete button stays
    // hidden.
    EXPECT_FALSE(rows[1]->isSelected());
    EXPECT_TRUE(activeCards().isEmpty());
    EXPECT_FALSE(p.toolbar()->deleteButton()->isVisible());

    doubleClick(rows[2]);
    EXPECT_TRUE(rows[2]->isSelected());
    EXPECT_TRUE(rows[2]->isActive());
    EXPECT_FALSE(rows[1]->isActive());
    // The model's pick is the delete target and is kept apart from the manager's active preset.
    EXPECT_EQ(p.model().selectedPreset(), manager.customPresets()[2].id);
    EXPECT_TRUE(p.toolbar()->deleteButton()->isVisible());

    // The keyboard does the same: Space activates, Return picks.
    rows[0]->setFocus();
    // Space moves the active preset but leaves the pick on row 2.
    QTest::keyClick(rows[0], Qt::Key_Space);
    EXPECT_TRUE(rows[0]->isActive());
    EXPECT_TRUE(rows[2]->isSelected());
    QTest::keyClick(rows[0], Qt::Key_Return);
    EXPECT_TRUE(rows[0]->isSelected());
    EXPECT_FALSE(rows[2]->isSelected());
}

TEST_F(PresetsPageTest, DeleteAsksFirstThenRemovesExactlyThatPresetAndForgetsIt)
{
    addPresets(3);
    manager.selectPreset(TranscriptionPreset::Meeting);
    PresetsSettingsSection& p = makePage();
    const QUuid second = manager.customPresets()[1].id;
    doubleClick(p.row(second));
    ASSERT_TRUE(p.toolbar()->deleteButton()->isVisible());

    // Cancel keeps the preset and the target.
    QTest::mouseClick(p.toolbar()->deleteButton(), Qt::LeftButton);
    // The click returns while the box is still open, so the box is looked up among the visible
    // top-level widgets.
    QMessageBox* box = openConfirmation();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Delete Preset"));
    // In the page's dark colours, wide enough to read.
    EXPECT_EQ(box->palette().color(QPalette::Window), test::DarkHost::darkPalette().color(QPalette::Window));
    EXPECT_EQ(box->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_GE(box->width(), SettingsKitUI::kReadableWidth);
    EXPECT_EQ(box->informativeText(),
              QStringLiteral("Are you sure you want to delete \"Preset 2\"? This action cannot be undone."));
    QStringList buttons;
    for (QAbstractButton* button : box->buttons())
        buttons << button->text();
    // Sorted so the check does not depend on the order the box lays out its buttons.
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{"Cancel", "Delete"}));
    for (QAbstractButton* button : box->buttons()) {
        if (button->text() == QStringLiteral("Cancel"))
            button->click();
    }
    // Lets the box's answer reach the page before the state is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(names(), (QStringList{"Preset 1", "Preset 2", "Preset 3"}));
    EXPECT_TRUE(p.toolbar()->deleteButton()->isVisible());

    // Delete removes it; the active built-in preset shows again and nothing points at the gone preset.
    QTest::mouseClick(p.toolbar()->deleteButton(), Qt::LeftButton);
    box = openConfirmation();
    ASSERT_NE(box, nullptr);
    // The Delete button is found by its object name rather than its text.
    box->findChild<QAbstractButton*>(QStringLiteral("confirmButton"))->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(names(), (QStringList{"Preset 1", "Preset 3"}));
    EXPECT_EQ(manager.selectedCustomPreset(), std::nullopt);
    // The deleted preset had become active through the double click, so removing it clears the
    // custom selection and the Meeting card shows again.
    EXPECT_EQ(activeCards(), QStringList{"Meeting Notes"});
    EXPECT_FALSE(p.toolbar()->deleteButton()->isVisible());
    EXPECT_EQ(p.model().selectedPreset(), std::nullopt);
    EXPECT_EQ(p.row(second), nullptr);
    EXPECT_EQ(p.toolbar()->counter()->text(), QStringLiteral("2/20"));
}

TEST_F(PresetsPageTest, APickedPresetDeletedElsewhereIsNoLongerATarget)
{
    addPresets(2);
    PresetsSettingsSection& p = makePage();
    const QUuid first = manager.customPresets()[0].id;
    doubleClick(p.row(first));
    // Removal goes through the manager, not the page, so the page must notice it and drop its pick
    // on its own.
    manager.deleteCustomPreset(first);
    EXPECT_FALSE(p.toolbar()->deleteButton()->isVisible());
    EXPECT_EQ(p.model().deleteConfirmationMessage(), QString());
    // Preset 2 is still there afterwards, showing a stale confirmation is a no-op.
    p.model().confirmDelete();  // a confirmation still open from before removes nothing
    EXPECT_EQ(names(), QStringList{"Preset 2"});
}

TEST_F(PresetsPageTest, AtTheLimitAddAndDuplicateAreDisabledAndBelowItDuplicateAppendsACopy)
{
    // 19 presets leave room for exactly one more under the 20 limit.
    addPresets(19);
    manager.selectCustomPreset(manager.customPresets().first());
    PresetsSettingsSection& p = makePage();
    CustomPresetRow* last = p.rows().last();
    EXPECT_TRUE(p.toolbar()->addButton()->isEnabled());
    EXPECT_TRUE(last->duplicateButton()->isEnabled());

    // Hovering a row that is not active raises its buttons to full opacity; without it they ignore
    // mouse events, as the edit-button test shows.
    hover(*last);
    EXPECT_EQ(last->buttonsOpacity(), 1);
    QTest::mouseClick(last->duplicateButton(), Qt::LeftButton);
    ASSERT_EQ(manager.customPresets().size(), 20);
    const CustomPreset copy = manager.customPresets().last();
    // The copy goes to the end, with " Copy" appended to the source name, and never counts as
    // used.
    EXPECT_EQ(copy.name, QStringLiteral("Preset 19 Copy"));
    EXPECT_EQ(copy.instructions, manager.customPresets()[18].instructions);
    EXPECT_EQ(copy.lastUsedAt, std::nullopt);
    EXPECT_EQ(manager.selectedCustomPreset()->id, manager.customPresets().first().id);  // the active preset stays
    // Duplicating neither changes the active preset nor picks the copy for delete.
    EXPECT_EQ(p.model().selectedPreset(), std::nullopt);

    EXPECT_EQ(p.toolbar()->counter()->text(), QStringLiteral("20/20"));
    EXPECT_FALSE(p.toolbar()->addButton()->isEnabled());
    for (CustomPresetRow* row : p.rows())
        EXPECT_FALSE(row->duplicateButton()->isEnabled());
    // At 20 a direct call to the model is refused as well, not only the disabled buttons.
    p.model().duplicate(copy.id);
    EXPECT_EQ(manager.customPresets().size(), 20);

    // Back at 19, adding and duplicating become available again.
    manager.deleteCustomPreset(copy.id);
    EXPECT_TRUE(p.toolbar()->addButton()->isEnabled());
    EXPECT_TRUE(p.rows().first()->duplicateButton()->isEnabled());
}

TEST_F(PresetsPageTest, EditButtonsShowOnlyWhileThePointerIsOverARowThatIsNotActive)
{
    addPresets(2);
    manager.selectCustomPreset(manager.customPresets().first());
    PresetsSettingsSection& p = makePage();
    CustomPresetRow* active = p.rows()[0];
    CustomPresetRow* other = p.rows()[1];
    EXPECT_EQ(other->buttonsOpacity(), 0);
    // While hidden, the buttons let mouse events pass through, so an invisible button cannot be
    // clicked.
    EXPECT_TRUE(other->editButton()->testAttribute(Qt::WA_TransparentForMouseEvents));
    hover(*other);
    EXPECT_EQ(other->buttonsOpacity(), 1);
    EXPECT_FALSE(other->editButton()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(other->editButton()->toolTip(), QStringLiteral("Edit preset"));
    EXPECT_EQ(other->duplicateButton()->toolTip(), QStringLiteral("Duplicate preset"));
    // The active row keeps its buttons hidden even under the pointer.
    hover(*active);
    EXPECT_EQ(active->buttonsOpacity(), 0);
}

// The check mark of the active preset stands at one place across the page,
// whether a built-in card or a custom row has it.
TEST_F(PresetsPageTest, AnActiveCustomPresetsCheckMarkStandsWhereTheCardsDo)
{
    addPresets(2);
    manager.selectCustomPreset(manager.customPresets().first());
    PresetsSettingsSection& p = makePage();
    // The left edge of the green check across the middle of `item`, inside its border, in page coordinates.
    const auto checkLeft = [&](const QImage& image, const QWidget& item) {
        const QColor green = DesignSystem::SystemColors::green();
        // Scans the middle line of the item from x = 4 to width − 4, so the item's border pixels
        // are not read.
        for (int x = 4; x < item.width() - 4; ++x) {
            // The image comes from the host's render, so the item point is mapped into host
            // coordinates before sampling.
            const QColor pixel = image.pixelColor(item.mapTo(host.get(), QPoint(x, item.height() / 2)));
            // A pixel counts as the check when its channel differences from the system green sum
            // below 60; for example, 10 off in each channel sums to 30 and matches.
            if (std::abs(pixel.red() - green.red()) + std::abs(pixel.green() - green.green()) +
                    std::abs(pixel.blue() - green.blue()) < 60)
                return item.mapTo(&p, QPoint(x, 0)).x();
        }
        // −1 when no green is found; the assertion on cardCheck and the one-pixel tolerance then
        // fail the test.
        return -1;
    };
    const int rowCheck = checkLeft(host->render(QStringLiteral("presets-page-custom-active")), *p.rows().first());
    // Clicking the None card moves the active mark from the custom row to the built-in card.
    QTest::mouseClick(p.card(TranscriptionPreset::Raw), Qt::LeftButton);
    const int cardCheck = checkLeft(host->render(QStringLiteral("presets-page-built-in-active")), *p.card(TranscriptionPreset::Raw));
    ASSERT_GT(cardCheck, 0);
    EXPECT_NEAR(rowCheck, cardCheck, 1);
}

TEST_F(PresetsPageTest, TheLastUseShowsOnRowsThatAreNotActiveAndMovesOnWithTime)
{
    addPresets(2);
    // Preset 2 is used at the start and preset 1 two minutes later, so preset 2 reads "2 min ago"
    // and preset 1, now active, reads "just now".
    manager.selectCustomPreset(manager.customPresets()[1]);
    clock.advance(2min);
    manager.selectCustomPreset(manager.customPresets()[0]);
    PresetsSettingsSection& p = makePage();
    EXPECT_EQ(p.rows()[0]->lastUsedText(), QStringLiteral("just now"));  // active: not drawn
    EXPECT_EQ(p.rows()[1]->lastUsedText(), QStringLiteral("2 min ago"));
    // The scheduler shares the fixture's clock; its tick refreshes the text, 2 + 3 = 5 minutes.
    scheduler.advance(3min);
    EXPECT_EQ(p.rows()[1]->lastUsedText(), QStringLiteral("5 min ago"));

    // Off screen, nothing keeps ticking.
    host->hide();
    // Once hidden, the page leaves no scheduled refresh pending.
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST_F(PresetsPageTest, TheEditorCreatesAtTheEndAndEditsInPlace)
{
    addPresets(2);
    manager.selectCustomPreset(manager.customPresets()[0]);
    PresetsSettingsSection& p = makePage();

    QTest::mouseClick(p.toolbar()->addButton(), Qt::LeftButton);
    CustomPresetEditor* editor = p.editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->titleLabel()->text(), QStringLiteral("Create Custom Preset"));
    QTest::keyClicks(editor->nameField(), QStringLiteral("Code review"));
    QTest::keyClicks(editor->instructionsEditor(), QStringLiteral("Be kind."));
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    // Lets the save reach the manager before the names are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(names(), (QStringList{"Preset 1", "Preset 2", "Code review"}));
    // The new preset is stamped with the manual clock, not the fixed date the fixture gives seeded
    // presets.
    EXPECT_EQ(manager.customPresets().last().createdAt, clock.now());
    EXPECT_EQ(p.rows().size(), 3);

    // Editing the active preset keeps its place and id, and the active preset shows the new name.
    const QUuid id = manager.customPresets()[0].id;
    hover(*p.row(id));
    // This row is the active one, whose buttons stay hidden on hover; click() triggers the button
    // directly rather than through the mouse.
    p.row(id)->editButton()->click();
    editor = p.editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->titleLabel()->text(), QStringLiteral("Edit Custom Preset"));
    EXPECT_EQ(editor->nameField()->text(), QStringLiteral("Preset 1"));
    // Selecting the whole name first makes the typed text replace it instead of appending.
    editor->nameField()->selectAll();
    QTest::keyClicks(editor->nameField(), QStringLiteral("Standup"));
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(names(), (QStringList{"Standup", "Preset 2", "Code review"}));
    EXPECT_EQ(manager.customPresets()[0].id, id);
    ASSERT_TRUE(manager.selectedCustomPreset());
    EXPECT_EQ(manager.selectedCustomPreset()->name, QStringLiteral("Standup"));
    EXPECT_EQ(p.row(id)->preset().name, QStringLiteral("Standup"));
    EXPECT_TRUE(p.row(id)->isActive());
}

TEST_F(PresetsPageTest, GalleryWithPresets)
{
    addPresets(3);
    CustomPreset described = preset(QStringLiteral("Standup"), QStringLiteral("Daily notes: blockers first, then plans"));
    described.icon = QStringLiteral("person.3.fill");
    manager.addCustomPreset(described);
    CustomPreset unknownIcon = preset(QStringLiteral("A name that is far too long to fit"));
    unknownIcon.icon = QStringLiteral("no.such.symbol");
    manager.addCustomPreset(unknownIcon);
    // Preset 2 was used three hours before preset 4, which ends up active, so the rows show
    // different last-use texts.
    manager.selectCustomPreset(manager.customPresets()[1]);
    clock.advance(3h);
    manager.selectCustomPreset(manager.customPresets()[3]);
    PresetsSettingsSection& p = makePage();
    // A picked row, a hovered row and a focused row are set up together, so one snapshot shows
    // every row state.
    doubleClick(p.rows()[2]);
    hover(*p.rows()[4]);
    p.rows()[3]->setFocus();
    host->render(QStringLiteral("presets-page-full"));
    // Five presets must give a list height between 200 and 320 pixels.
    EXPECT_GE(p.presetList()->height(), 200);
    EXPECT_LE(p.presetList()->height(), 320);
}
