/*
 * Widget tests for the vocabulary settings UI: a single rule row, the whole page over an editor
 * model, where keyboard focus lands after actions that add or remove rows, and the scope picker.
 * Row tests bind the fields to standalone State values. Page tests build VocabularySettingsSection
 * over the fixture's settings, manual scheduler and clock, and show it in a DarkHost, which makes
 * the page load its list. Every test turns animations off through the WidgetTest constructor and
 * back on in its destructor, so geometry and visibility settle at once. The gallery tests render
 * named images of the page, a row and the picker.
 */
#include "SettingsKitUI/Binding.h"
#include "SettingsKitUI/Motion.h"
#include "SettingsKitUI/SettingsRows.h"
#include "SettingsKitUI/SettingsToggle.h"
#include "SettingsKitUI/ThemedStyles.h"
#include "overlay/CustomButtonStyle.h"
#include "overlay/SettingsSearchField.h"
#include "platform/fake/FakeInstalledApplications.h"
#include "support/DarkHost.h"
#include "support/EventLoop.h"
#include "support/Gallery.h"
#include "support/QtPrinters.h"
#include "vocabulary/EditorFixture.h"
#include "vocabulary/RuleRowMeasures.h"
#include "vocabulary/VocabularyRuleRow.h"
#include "vocabulary/VocabularyScopePicker.h"
#include "vocabulary/VocabularySettingsSection.h"

#include <QApplication>
#include <QComboBox>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace ondral;
using namespace std::chrono_literals;
using SettingsKitUI::Binding;
using SettingsKitUI::State;

namespace {

using test::DarkHost;

class WidgetTest : public ::testing::Test {
protected:
    // Turned off so layout and hover changes apply at once, and turned back on in the destructor
    // so no later test inherits the change.
    WidgetTest() { SettingsKitUI::setAnimationsEnabled(false); }
    ~WidgetTest() override { SettingsKitUI::setAnimationsEnabled(true); }
};

// ---- the rule row ----

using RuleRowTest = WidgetTest;

TEST_F(RuleRowTest, AButtonForEachGivenAction)
{
    State<QString> incorrect, correct;
    // Any non-empty action will do; an empty Action means the row has no button for it.
    const VocabularyRuleRow::Action some = [] {};
    struct Case {
        VocabularyRuleRow::Action up, down, remove;
        std::array<bool, 3> shown;
    };
    // Each button is shown only when its own action is given, whatever the other actions are.
    const std::vector<Case> table{{{}, {}, {}, {false, false, false}},
                                  {some, some, some, {true, true, true}},
                                  {{}, some, some, {false, true, true}},
                                  {some, {}, some, {true, false, true}},
                                  {{}, {}, some, {false, false, true}}};
    for (const Case& c : table) {
        VocabularyRuleRow row(incorrect.binding(), correct.binding(), c.up, c.down, c.remove);
        EXPECT_EQ((std::array<bool, 3>{!row.moveUpButton()->isHidden(), !row.moveDownButton()->isHidden(),
                                       !row.deleteButton()->isHidden()}),
                  c.shown);
        EXPECT_EQ(row.incorrectField()->placeholderText(), QStringLiteral("e.g. on dral"));
        EXPECT_EQ(row.correctField()->placeholderText(), QStringLiteral("e.g. Ondral"));
    }
}

TEST_F(RuleRowTest, TypingWritesEachKeystrokeAndButtonsCallTheirActions)
{
    State<QString> incorrect(QStringLiteral("on")), correct;
    QStringList writes;
    QStringList calls;
    // The incorrect binding records every write, so the test can see one write per keystroke.
    auto* row = new VocabularyRuleRow(
        Binding<QString>([&] { return incorrect.value(); },
                         [&](const QString& v) {
                             writes << v;
                             incorrect.setValue(v);
                         }),
        correct.binding(), [&] { calls << "up"; }, [&] { calls << "down"; }, [&] { calls << "delete"; });
    DarkHost host(row);
    EXPECT_EQ(row->incorrectField()->text(), QStringLiteral("on"));
    row->incorrectField()->setFocus();
    // end(false) puts the cursor after "on" without selecting, so the typed text is appended.
    row->incorrectField()->end(false);
    QTest::keyClicks(row->incorrectField(), QStringLiteral(" dr"));
    // Each key writes the whole field text through the binding, not only the typed character.
    EXPECT_EQ(writes, (QStringList{"on ", "on d", "on dr"}));
    EXPECT_TRUE(correct.value().isEmpty());
    for (QAbstractButton* button : {static_cast<QAbstractButton*>(row->moveUpButton()),
                                    static_cast<QAbstractButton*>(row->moveDownButton()),
                                    static_cast<QAbstractButton*>(row->deleteButton())})
        QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(calls, (QStringList{"up", "down", "delete"}));
}

TEST_F(RuleRowTest, HoverBrightensTheBackgroundOnly)
{
    State<QString> incorrect, correct;
    auto* row = new VocabularyRuleRow(incorrect.binding(), correct.binding(), {}, {}, [] {});
    DarkHost host(row);
    // The background rests at 0.4 opacity and rises to 0.6 while the row is hovered.
    EXPECT_DOUBLE_EQ(row->backgroundOpacity(), 0.4);
    // Sending an enter event directly makes the row hovered without moving the real pointer.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(row, &enter);
    EXPECT_TRUE(row->isHovered());
    EXPECT_DOUBLE_EQ(row->backgroundOpacity(), 0.6);
    // Hover changes only the background: move-up, which has no action, stays hidden, and delete
    // stays shown.
    EXPECT_FALSE(row->moveUpButton()->isVisible());
    EXPECT_TRUE(row->deleteButton()->isVisible());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(row, &leave);
    EXPECT_DOUBLE_EQ(row->backgroundOpacity(), 0.4);
}

TEST_F(RuleRowTest, TheTwoFieldsShareAllTheRoomTheShownButtonsLeave)
{
    State<QString> incorrect, correct;
    const VocabularyRuleRow::Action some = [] {};
    const struct {
        const char* buttons;
        VocabularyRuleRow::Action up, down, remove;
    } cases[] = {{"none", {}, {}, {}},
                 {"delete", {}, {}, some},
                 {"move up and delete", some, {}, some},
                 {"move down and delete", {}, some, some},
                 {"all three", some, some, some}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.buttons);
        auto* row = new VocabularyRuleRow(incorrect.binding(), correct.binding(), c.up, c.down, c.remove);
        // The host starts 450 wide. widths() resizes it and lets the layout settle before it
        // measures.
        DarkHost host(row, 450);
        const auto widths = [&](int hostWidth) {
            host.resize(hostWidth, host.height());
            QCoreApplication::processEvents();
            // unusedRoom of 0 means the replacement field reaches the first shown button, or the
            // row's end, with only the layout's spacing between them.
            EXPECT_EQ(test::unusedRoom(*row), 0) << "at a width of " << hostWidth;
            return std::pair{row->incorrectField()->width(), row->correctField()->width()};
        };
        const auto [narrowIncorrect, narrowCorrect] = widths(450);
        const auto [wideIncorrect, wideCorrect] = widths(950);
        // The two fields differ by at most one pixel, which allows for splitting an odd width.
        EXPECT_LE(std::abs(narrowIncorrect - narrowCorrect), 1);
        EXPECT_LE(std::abs(wideIncorrect - wideCorrect), 1);
        // Widening the host by 500 adds all 500 pixels to the two fields together, within a pixel.
        EXPECT_NEAR((wideIncorrect + wideCorrect) - (narrowIncorrect + narrowCorrect), 500, 1)
            << "all the room to spare";
    }
}

TEST_F(RuleRowTest, ALongTextShowsItsStartUnlessItIsBeingEdited)
{
    State<QString> incorrect(QStringLiteral("cube er netties cluster on the test backend")),
        correct(QStringLiteral("Kubernetes cluster on the TEST-BACKEND"));
    auto* row = new VocabularyRuleRow(incorrect.binding(), correct.binding(), [] {}, [] {}, [] {});
    DarkHost host(row, 420);
    // The window must be active for focus and the text cursor to behave as they do for a user.
    host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    QLineEdit* term = row->incorrectField();
    QLineEdit* replacement = row->correctField();
    // The term must be wider than its field, or showing its start would prove nothing.
    ASSERT_GT(term->fontMetrics().horizontalAdvance(term->text()), term->width()) << "a text longer than its field";
    EXPECT_TRUE(test::showsItsStart(*term));
    EXPECT_TRUE(test::showsItsStart(*replacement));

    // Typing goes on where the user put the cursor; leaving the field shows its start again.
    term->setFocus(Qt::MouseFocusReason);
    term->end(false);
    QTest::keyClicks(term, QStringLiteral(" now"));
    EXPECT_EQ(term->cursorPosition(), term->text().size());
    // Tab moves the focus to the replacement field, and the term, having lost focus, shows its
    // start again.
    QTest::keyClick(term, Qt::Key_Tab);
    ASSERT_TRUE(replacement->hasFocus());
    EXPECT_TRUE(test::showsItsStart(*term));

    // Its own context menu or another window takes the focus only for a moment.
    replacement->end(false);
    // Losing focus to a popup or to another window keeps the cursor at the end, so the user comes
    // back to where they were.
    for (const Qt::FocusReason reason : {Qt::PopupFocusReason, Qt::ActiveWindowFocusReason}) {
        QFocusEvent away(QEvent::FocusOut, reason);
        QCoreApplication::sendEvent(replacement, &away);
        EXPECT_EQ(replacement->cursorPosition(), replacement->text().size()) << "focus reason " << reason;
    }

    // A click on the row ends the editing; a text that changes meanwhile shows its start too.
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() / 2, 2));
    ASSERT_FALSE(replacement->hasFocus());
    EXPECT_TRUE(test::showsItsStart(*replacement));
    incorrect.setValue(QStringLiteral("cube er netties cluster on the staging backend"));
    // refresh reads the bindings again, and the changed term is shown from its start.
    row->refresh();
    EXPECT_TRUE(test::showsItsStart(*term));
}

// ---- the page ----

class PageTest : public WidgetTest, public test::VocabularyEditorFixture {
protected:
    // The page over a stored list, shown (so it has loaded the list).
    VocabularySettingsSection& pageWith(const VocabularyRules& rules)
    {
        // The page builds its own model over these services. page stays a raw pointer to it, while
        // host holds the window it sits in.
        settings.setVocabularyGlobal(rules);
        page = new VocabularySettingsSection(settings, scheduler, clock, environment());
        host = std::make_unique<DarkHost>(page);
        return *page;
    }
    QStringList rowTexts() const
    {
        QStringList out;
        for (VocabularyRuleRow* row : page->rows())
            out << row->incorrectField()->text() + QLatin1Char('>') + row->correctField()->text();
        return out;
    }
    // Which move buttons each row shows: "^v" for both, "-" for none.
    QStringList moveButtons() const
    {
        QStringList out;
        for (VocabularyRuleRow* row : page->rows()) {
            // A row with only move-up gives "^", and a row with only move-down gives "v".
            QString buttons = QString(row->moveUpButton()->isHidden() ? "" : "^") + (row->moveDownButton()->isHidden() ? "" : "v");
            out << (buttons.isEmpty() ? QStringLiteral("-") : buttons);
        }
        return out;
    }

    // Set back to nullptr when its host is replaced or when the page was made outside pageWith.
    VocabularySettingsSection* page = nullptr;
    std::unique_ptr<DarkHost> host;
};

TEST_F(PageTest, TypingAfterADeleteReachesTheRowsOwnRule)
{
    auto& p = pageWith({rule("a", "1"), rule("b", "2"), rule("c", "3")});
    ASSERT_EQ(rowTexts(), (QStringList{"a>1", "b>2", "c>3"}));
    // The row is looked up by its rule's id, not by its position.
    const QUuid bId = p.model().items().at(1).id;
    VocabularyRuleRow* b = p.row(bId);

    QTest::mouseClick(p.rows().first()->deleteButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(stored(), (QStringList{"b>2", "c>3"}));
    // After the first rule is deleted, the same row widget still serves b, which is now at
    // position 0.
    ASSERT_EQ(p.row(bId), b);
    b->correctField()->setFocus();
    b->correctField()->end(false);
    // Typing "0" after "2" makes b's replacement "20" in the model, and in settings after the
    // one-second autosave.
    QTest::keyClicks(b->correctField(), QStringLiteral("0"));
    EXPECT_EQ(p.model().rule(bId)->correct, QStringLiteral("20"));
    EXPECT_EQ(rowTexts(), (QStringList{"b>20", "c>3"}));
    scheduler.advance(1s);
    EXPECT_EQ(stored(), (QStringList{"b>20", "c>3"}));
}

TEST_F(PageTest, MoveButtonsFollowTheWholeListWhateverTheSearchShows)
{
    auto& p = pageWith({rule("Alpha", "x"), rule("Beta", "y"), rule("Gamma", "x")});
    // With three rules, the first can only move down and the last only up.
    EXPECT_EQ(moveButtons(), (QStringList{"v", "^v", "^"}));
    p.searchField()->lineEdit()->setFocus();
    QTest::keyClicks(p.searchField()->lineEdit(), QStringLiteral("X"));
    EXPECT_EQ(p.model().searchText(), QStringLiteral("X"));
    EXPECT_EQ(rowTexts(), (QStringList{"Alpha>x", "Gamma>x"}));
    // Under the search, the buttons still follow whole-list positions: Alpha is first and Gamma is
    // last overall.
    EXPECT_EQ(moveButtons(), (QStringList{"v", "^"}));
    // Gamma's move-up takes it past the hidden Beta to index 1 and is stored at once. Gamma then
    // shows both buttons, because Beta now follows it.
    QTest::mouseClick(p.rows().last()->moveUpButton(), Qt::LeftButton);
    EXPECT_EQ(texts(p.model().items()), (QStringList{"Alpha>x", "Gamma>x", "Beta>y"}));
    EXPECT_EQ(stored(), texts(p.model().items()));
    EXPECT_EQ(rowTexts(), (QStringList{"Alpha>x", "Gamma>x"}));
    EXPECT_EQ(moveButtons(), (QStringList{"v", "^v"}));

    p.model().setSearchText(QString());
    p.model().deleteRule(p.model().items().at(0).id);
    p.model().deleteRule(p.model().items().at(0).id);
    QCoreApplication::processEvents();
    // With one rule left, neither move button shows, but delete does.
    EXPECT_EQ(moveButtons(), (QStringList{"-"}));
    EXPECT_FALSE(p.rows().first()->deleteButton()->isHidden());
}

TEST_F(PageTest, TheFooterDeleteWorksOnTheRowClickedLast)
{
    auto& p = pageWith({rule("a", "1"), rule("b", "2")});
    // Off until a row is chosen.
    EXPECT_FALSE(p.deleteButton()->isEnabled());
    VocabularyRuleRow* second = p.rows().at(1);
    // A click in the row's middle, near its top, selects the row and turns the footer delete on.
    QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(second->width() / 2, 3));
    EXPECT_TRUE(second->isSelected());
    EXPECT_TRUE(p.deleteButton()->isEnabled());

    // Focus in a field selects its row too.
    p.rows().first()->correctField()->setFocus();
    // Focus changes are handled through the event loop, so pending events run before the check.
    QCoreApplication::processEvents();
    EXPECT_TRUE(p.rows().first()->isSelected());
    EXPECT_FALSE(second->isSelected());

    // The footer delete removes a, the row chosen last, and stores the list at once.
    QTest::mouseClick(p.deleteButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(rowTexts(), (QStringList{"b>2"}));
    EXPECT_EQ(stored(), (QStringList{"b>2"}));
    EXPECT_FALSE(p.deleteButton()->isEnabled());
}

TEST_F(PageTest, TheFooterDeleteIsOffWhileTheSearchHidesTheChosenRule)
{
    auto& p = pageWith({rule("a", "1"), rule("b", "2")});
    VocabularyRuleRow* second = p.rows().at(1);
    QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(second->width() / 2, 3));
    ASSERT_TRUE(p.deleteButton()->isEnabled());

    p.searchField()->lineEdit()->setFocus();
    // "zzz" hides both rows and ends the selection, so the footer delete turns off and clicking it
    // changes nothing.
    QTest::keyClicks(p.searchField()->lineEdit(), QStringLiteral("zzz"));
    ASSERT_TRUE(p.rows().isEmpty());
    EXPECT_FALSE(p.deleteButton()->isEnabled());
    QTest::mouseClick(p.deleteButton(), Qt::LeftButton);
    EXPECT_EQ(texts(p.model().items()), (QStringList{"a>1", "b>2"}));

    // Shown again, the rule is not chosen until the user chooses it.
    p.model().setSearchText(QString());
    QCoreApplication::processEvents();
    ASSERT_EQ(rowTexts(), (QStringList{"a>1", "b>2"}));
    EXPECT_FALSE(p.rows().at(1)->isSelected());
    EXPECT_FALSE(p.deleteButton()->isEnabled());
}

TEST_F(PageTest, FooterButtonsAddAndSave)
{
    auto& p = pageWith({rule("a", "1")});
    // With "a" searched, the added blank rule goes into the model but is not shown.
    p.model().setSearchText(QStringLiteral("a"));
    QTest::mouseClick(p.addButton(), Qt::LeftButton);
    EXPECT_EQ(p.model().items().size(), 2);
    EXPECT_EQ(rowTexts(), (QStringList{"a>1"}));  // hidden by the search
    p.model().setSearchText(QString());
    EXPECT_EQ(rowTexts(), (QStringList{"a>1", ">"}));
    EXPECT_EQ(stored(), (QStringList{"a>1"}));
    // Save stores the blank rule too.
    QTest::mouseClick(p.saveButton(), Qt::LeftButton);
    EXPECT_EQ(stored(), (QStringList{"a>1", ">"}));
}

TEST_F(PageTest, TheSwitchShowsOrHidesTheRulesAndComingBackShowsTheStoredList)
{
    auto& p = pageWith({rule("a", "1"), rule("b", "2")});
    EXPECT_TRUE(p.rulesGroup()->isVisible());
    // The switch writes vocabularyEnabled and hides the rules group, leaving the stored list
    // untouched.
    QTest::mouseClick(p.enableToggle()->toggleSwitch(), Qt::LeftButton);
    EXPECT_FALSE(settings.vocabularyEnabled());
    EXPECT_FALSE(p.rulesGroup()->isVisible());
    EXPECT_EQ(stored(), (QStringList{"a>1", "b>2"}));
    // Setting the value from outside shows the group again, so the page follows the setting.
    settings.setVocabularyEnabled(true);
    EXPECT_TRUE(p.rulesGroup()->isVisible());

    p.model().moveRule(0, 1);
    p.model().addRule();
    EXPECT_EQ(rowTexts(), (QStringList{"b>2", "a>1", ">"}));
    // Hiding and showing the host makes the page reload from settings: the move, stored when made,
    // remains, and the unsaved added rule is gone.
    host->hide();
    host->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(rowTexts(), (QStringList{"b>2", "a>1"}));  // the move was stored, the added rule not
}

TEST_F(PageTest, WhileSyncingTheButtonTurnsAndAFailureShowsUnderTheFooter)
{
    // The 404 is delayed by 200ms, so the upload is still running while the busy button is
    // checked.
    stub.enqueue(test::StubResponse::reply(404).after(200ms));
    auto& p = pageWith({rule("a", "1")});
    QTest::mouseClick(p.syncButton(), Qt::LeftButton);
    ASSERT_TRUE(p.model().isSyncing());
    // While busy, the button text is empty and its child named syncSpinner is shown.
    EXPECT_TRUE(p.syncButton()->text().isEmpty());
    EXPECT_TRUE(p.syncButton()->findChild<QWidget*>(QStringLiteral("syncSpinner"))->isVisible());
    ASSERT_TRUE(test::waitUntil([&] { return !p.model().isSyncing(); }));
    EXPECT_TRUE(p.syncButton()->isEnabled());
    EXPECT_EQ(p.syncButton()->text(), QStringLiteral("Sync to Cloud"));
    EXPECT_FALSE(p.syncButton()->findChild<QWidget*>(QStringLiteral("syncSpinner"))->isVisible());
    EXPECT_TRUE(p.syncStatus()->isVisible());
    // The failure text is the model's sync error after "Sync failed: ".
    EXPECT_EQ(p.syncStatus()->text(), QStringLiteral("Sync failed: HTTP error: 404"));
}

// What the user types after the footer's buttons reaches the rule it is meant for, or nothing.
class PageFocusTest : public PageTest {
protected:
    VocabularySettingsSection& activePageWith(const VocabularyRules& rules)
    {
        VocabularySettingsSection& p = pageWith(rules);
        host->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(host.get()));
        return p;
    }
    // Tab focus followed by Space presses the button as the keyboard would.
    static void press(QWidget* button)
    {
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key_Space);
    }
    static std::string focusName()
    {
        const QWidget* focused = QApplication::focusWidget();
        return focused ? focused->objectName().toStdString() : "nothing";
    }
};

TEST_F(PageFocusTest, AddRuleTakesTheUserIntoTheNewRule)
{
    VocabularyRules many;
    // Twelve rules make the list taller than its view.
    for (int i = 0; i < 12; ++i)
        many << rule("term", "Term");
    auto& p = activePageWith(many);
    ASSERT_GT(p.ruleList()->verticalScrollBar()->maximum(), 0) << "the list scrolls";

    press(p.addButton());
    const QUuid added = p.model().items().last().id;
    VocabularyRuleRow* row = p.row(added);
    ASSERT_TRUE(row);
    // After the add, focus is in the new row's term field.
    ASSERT_EQ(QApplication::focusWidget(), row->incorrectField()) << "focus on " << focusName();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("on dral"));
    // Tab goes from the term field to the replacement field of the same row.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Ondral"));
    EXPECT_EQ(p.model().rule(added), (VocabularyEditorModel::EditableRule{added, QStringLiteral("on dral"), QStringLiteral("Ondral")}));
    // The list may scroll to the new row over time, so the check waits up to two seconds.
    ASSERT_TRUE(test::waitUntil([&] {
        const QRect shown(row->mapTo(p.ruleList()->viewport(), QPoint()), row->size());
        return p.ruleList()->viewport()->rect().contains(shown);
    }, 2s)) << "the new rule lies outside the list's view";
}

TEST_F(PageFocusTest, SyncToCloudKeepsTheFocusOnItsButton)
{
    stub.enqueue(test::StubResponse::json(200, R"({"success":true,"synced_count":2})").after(200ms));
    auto& p = activePageWith({rule("on dral", "Ondral"), rule("b", "2")});
    press(p.syncButton());
    ASSERT_TRUE(p.model().isSyncing());
    // Focus stays on the sync button while the upload runs.
    EXPECT_EQ(QApplication::focusWidget(), p.syncButton()) << "focus on " << focusName();
    // A second press while it turns sends nothing more.
    QTest::keyClick(p.syncButton(), Qt::Key_Space);
    ASSERT_TRUE(test::waitUntil([&] { return !p.model().isSyncing(); }));
    // Only one request reached the stub.
    EXPECT_EQ(stub.requestCount(), 1);

    EXPECT_EQ(QApplication::focusWidget(), p.syncButton()) << "focus on " << focusName();
    EXPECT_FALSE(p.model().selectedRule());
    // Typing "x" with the button focused changes no rule.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("x"));
    EXPECT_EQ(texts(p.model().items()), (QStringList{"on dral>Ondral", "b>2"}));
}

TEST_F(PageFocusTest, TheDeleteKeyRemovesTheChosenRuleAndInAFieldOnlyACharacter)
{
    auto& p = activePageWith({rule("ab", "1"), rule("c", "2"), rule("d", "3")});
    // Sends Delete to whatever widget has focus, then lets queued events run.
    const auto typeDelete = [] {
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        QCoreApplication::processEvents();
    };
    QLineEdit* field = p.rows().first()->incorrectField();
    field->setFocus(Qt::MouseFocusReason);
    // In a field, Delete removes the character after the cursor, so "ab" becomes "b".
    field->home(false);
    typeDelete();
    EXPECT_EQ(rowTexts(), (QStringList{"b>1", "c>2", "d>3"}));

    VocabularyRuleRow* second = p.rows().at(1);
    QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(second->width() / 2, 3));
    ASSERT_TRUE(second->isSelected());
    // With the row chosen by a click, Delete removes its rule and stores the list at once.
    typeDelete();
    EXPECT_EQ(rowTexts(), (QStringList{"b>1", "d>3"})) << "focus on " << focusName();
    EXPECT_EQ(stored(), (QStringList{"b>1", "d>3"}));
    EXPECT_FALSE(p.model().selectedRule());
    // The delete ended the selection, so a third press removes nothing.
    typeDelete();
    EXPECT_EQ(rowTexts(), (QStringList{"b>1", "d>3"})) << "nothing chosen, nothing goes";
}

// A row that goes while the user works in it leaves the focus where the
// next key press changes no other rule.
TEST_F(PageFocusTest, ARowThatGoesTakesNoOtherRuleWithIt)
{
    const VocabularyRules three{rule("on dral", "Ondral"), rule("second", "Second on display"), rule("c", "3")};
    auto& p = activePageWith(three);

    // Deleted from the keyboard: the focus moves to the delete button of the row in its place.
    press(p.rows().first()->deleteButton());
    ASSERT_EQ(rowTexts(), (QStringList{"second>Second on display", "c>3"}));
    EXPECT_EQ(QApplication::focusWidget(), p.rows().first()->deleteButton()) << "focus on " << focusName();
    EXPECT_FALSE(p.model().selectedRule());

    // Hidden by the search while typing: the focus moves to the search field.
    settings.setVocabularyGlobal(three);
    p.model().loadRules();
    // " on d" is not the search here: "on d" shows both "on dral" and "Second on display".
    p.model().setSearchText(QStringLiteral("on d"));
    ASSERT_EQ(rowTexts(), (QStringList{"on dral>Ondral", "second>Second on display"}));
    QLineEdit* edited = p.rows().first()->incorrectField();
    edited->setFocus(Qt::MouseFocusReason);
    edited->home(false);
    // Deleting the first character gives "n dral", which no longer matches "on d", so the row
    // being edited is hidden.
    QTest::keyClick(edited, Qt::Key_Delete);
    ASSERT_EQ(rowTexts(), (QStringList{"second>Second on display"}));
    EXPECT_EQ(QApplication::focusWidget(), p.searchField()->lineEdit()) << "focus on " << focusName();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("x"));
    // The typed "x" goes to the search field, so no rule's text changes beyond the earlier delete.
    EXPECT_EQ(texts(p.model().items()), (QStringList{"n dral>Ondral", "second>Second on display", "c>3"}));
    EXPECT_FALSE(p.model().selectedRule());

    // The last row deleted: the focus moves to Add Rule.
    p.model().setSearchText(QString());
    // Two deletes leave only the first rule, and pressing its delete button empties the list.
    p.model().deleteRule(p.model().items().at(1).id);
    p.model().deleteRule(p.model().items().at(1).id);
    press(p.rows().first()->deleteButton());
    ASSERT_TRUE(p.rows().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), p.addButton()) << "focus on " << focusName();
}

TEST_F(PageTest, TheUploadResultComesIntoViewOnAPageThatScrolls)
{
    stub.setFallback(test::StubResponse::reply(500, "The vocabulary store is not reachable"));
    settings.setVocabularyGlobal({rule("a", "1"), rule("b", "2")});
    // The page as the settings window holds it: in a column that scrolls.
    QWidget window;
    window.setPalette(DarkHost::darkPalette());
    auto* layout = new QVBoxLayout(&window);
    page = new VocabularySettingsSection(settings, scheduler, clock, environment());
    auto* holder = new QWidget;
    (new QVBoxLayout(holder))->addWidget(page);
    // themedScrollArea puts the holder in a scrolling column named "pageScroll" inside the window.
    QScrollArea* column = SettingsKitUI::themedScrollArea(holder, QStringLiteral("pageScroll"), &window);
    layout->addWidget(column);
    // At 600x560 the window is shorter than the page, so the column scrolls.
    window.resize(600, 560);
    window.show();
    QCoreApplication::processEvents();
    ASSERT_GT(column->verticalScrollBar()->maximum(), 0) << "the page is taller than the window";
    const auto inView = [&](const QWidget* widget) {
        const QRect shown(widget->mapTo(column->viewport(), QPoint()), widget->size());
        return column->viewport()->rect().contains(shown);
    };

    page->model().syncToCloud();
    ASSERT_TRUE(test::waitUntil([&] { return !page->model().isSyncing(); }));
    // The column must scroll the status line into its viewport, and the check waits up to two
    // seconds for that.
    ASSERT_TRUE(test::waitUntil([&] { return inView(page->syncStatus()); }, 2s))
        << "the result line lies outside the window";
    EXPECT_TRUE(page->syncStatus()->isVisible());
    EXPECT_TRUE(page->syncStatus()->text().startsWith(QStringLiteral("Sync failed: ")));
    // page lives inside the local window, so it is cleared before that window goes.
    page = nullptr;
}

TEST_F(PageTest, AnEmptyListAndASearchWithoutMatchEachSaySo)
{
    auto& p = pageWith({});
    // After each step, events are processed and the note must show exactly when no row does. Its
    // text is either the empty-list note or the no-match note, which quotes the search trimmed,
    // e.g. " <b>zeta</b> " becomes "<b>zeta</b>".
    const struct {
        const char* name;
        std::function<void()> step;
        const char* note;  // nullptr: rows show, no note
    } steps[] = {
        {"nothing stored", [] {}, "No rules yet. Add one with \u201cAdd Rule\u201d."},
        {"a rule added", [&] { p.model().addRule(); }, nullptr},
        {"rules that match", [&] {
             settings.setVocabularyGlobal({rule("Alpha", "x"), rule("Beta", "y")});
             p.model().loadRules();
             p.model().setSearchText(QStringLiteral("ALP"));
         }, nullptr},
        {"no match, told as typed", [&] { p.model().setSearchText(QStringLiteral(" <b>zeta</b> ")); },
         "No rule matches \u201c<b>zeta</b>\u201d."},
        {"search cleared", [&] { p.model().setSearchText(QString()); }, nullptr},
        {"every rule deleted", [&] {
             while (!p.model().items().isEmpty())
                 p.model().deleteRule(p.model().items().first().id);
         }, "No rules yet. Add one with \u201cAdd Rule\u201d."},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.step();
        QCoreApplication::processEvents();
        EXPECT_EQ(p.emptyNote()->isVisible(), step.note != nullptr);
        EXPECT_EQ(p.rows().isEmpty(), step.note != nullptr);
        if (step.note) {
            EXPECT_EQ(p.emptyNote()->text(), QString::fromUtf8(step.note));
        }
    }
    // Plain text, so markup typed into the search is shown literally.
    EXPECT_EQ(p.emptyNote()->textFormat(), Qt::PlainText);
}

// The page in its four states, and a row and the scope picker on their own.
TEST_F(PageTest, Gallery)
{
    auto& p = pageWith({});
    host->resize(640, 10);
    const QImage empty = host->render(QStringLiteral("vocabulary-page-empty"));
    // Even when empty, the rule list keeps a height of at least 280.
    EXPECT_GE(p.ruleList()->height(), 280);

    settings.setVocabularyGlobal({rule("on dral", "Ondral"), rule("cube er netties", "Kubernetes"),
                                  rule("post gress", "PostgreSQL"), rule("", "")});
    p.model().loadRules();
    p.model().setSelectedRule(p.model().items().at(1).id);
    host->render(QStringLiteral("vocabulary-page-rules"));

    // A reply that never comes keeps the model syncing while the image is taken, and reset then
    // drops it.
    stub.enqueue(test::StubResponse::noAnswer());
    p.model().syncToCloud();
    host->render(QStringLiteral("vocabulary-page-syncing"));
    stub.reset();

    p.model().setSelectedRule(std::nullopt);
    stub.setFallback(test::StubResponse::reply(500, "The vocabulary store is not reachable"));
    serviceURL = stub.url().toString();
    // The old page and host are dropped and a new page is built over the stored list, so the
    // failed upload is rendered on a fresh page.
    page = nullptr;
    host.reset();
    auto& failed = pageWith(settings.vocabularyGlobal());
    failed.model().syncToCloud();
    ASSERT_TRUE(test::waitUntil([&] { return !failed.model().isSyncing(); }));
    host->render(QStringLiteral("vocabulary-page-sync-error"));
    EXPECT_FALSE(empty.isNull());
}

TEST_F(RuleRowTest, Gallery)
{
    State<QString> incorrect(QStringLiteral("on dral")), correct(QStringLiteral("Ondral")), blank, blank2;
    auto* rows = new QWidget;
    auto* layout = new QVBoxLayout(rows);
    layout->setSpacing(5);
    auto* full = new VocabularyRuleRow(incorrect.binding(), correct.binding(), [] {}, [] {}, [] {});
    auto* empty = new VocabularyRuleRow(blank.binding(), blank2.binding(), {}, {}, [] {});
    layout->addWidget(full);
    layout->addWidget(empty);
    DarkHost host(rows, 560);
    full->correctField()->setFocus();
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    // One row has focus and the other is hovered, so the image shows both states.
    QCoreApplication::sendEvent(empty, &enter);
    host.render(QStringLiteral("vocabulary-rows"));
}

// ---- the scope picker ----

TEST_F(WidgetTest, TheScopePickerOffersGlobalAndTheGivenApplications)
{
    platform::fake::FakeInstalledApplications apps;
    QPixmap blue(32, 32);
    blue.fill(QColor(30, 120, 220));
    // One application has a name and an icon; the other has neither.
    apps.installed = {{QStringLiteral("org.example.Editor"), QStringLiteral("Text Editor"), QIcon(blue)},
                      {QStringLiteral("Gimp"), QString(), QIcon()}};
    State<VocabularyScope> scope(VocabularyScope::app(QStringLiteral("Gimp")));
    QList<VocabularyScope> writes;
    auto* picker = new VocabularyScopePicker(
        Binding<VocabularyScope>([&] { return scope.value(); },
                                 [&](const VocabularyScope& s) {
                                     writes << s;
                                     scope.setValue(s);
                                 })
            .observedBy(&scope, &SettingsKitUI::StateSignals::changed),
        {QStringLiteral("org.example.Editor"), QStringLiteral("Gimp"), QStringLiteral("com.unknown.App")}, apps);
    DarkHost host(picker, 320);
    // A nameless or unknown application goes by its identifier.
    EXPECT_EQ(picker->entryTexts(), (QStringList{"Global", "Text Editor", "Gimp", "com.unknown.App"}));
    // Index 2 is "Gimp", the scope's application, and Global is at index 0.
    EXPECT_EQ(picker->comboBox()->currentIndex(), 2);
    EXPECT_FALSE(picker->comboBox()->itemIcon(3).isNull());  // the "app" symbol

    // choose writes through the binding: index 3 is the unknown application and index 0 is Global.
    picker->choose(3);
    picker->choose(0);
    EXPECT_EQ(writes, (QList<VocabularyScope>{VocabularyScope::app(QStringLiteral("com.unknown.App")), VocabularyScope::global()}));
    scope.setValue(VocabularyScope::app(QStringLiteral("org.example.Editor")));
    // A scope change from outside moves the combo box, through observedBy on the state's changed
    // signal.
    EXPECT_EQ(picker->comboBox()->currentIndex(), 1);
    host.render(QStringLiteral("vocabulary-scope-picker"));

    // With no applications given, only Global is offered.
    const VocabularyScopePicker alone(scope.binding(), {}, apps);
    EXPECT_EQ(alone.entryTexts(), QStringList{QStringLiteral("Global")});
}

}  // namespace
