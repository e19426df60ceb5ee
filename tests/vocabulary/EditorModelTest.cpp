/*
 * Tests of VocabularyEditorModel over a stored rule list: search, edits by id, moves, adds,
 * deletes, selection, the per-rule one-second autosave and the cloud upload. Each test seeds
 * settings, builds the model through the fixture and loads it. Time moves only through
 * scheduler.advance and clock.advance, so each autosave fires exactly when the test says. Results
 * are read from the model's working list (items, shown) and from what settings hold (stored),
 * which is how the tests tell an edit in memory from a saved one. EditorSyncTest adds an upload
 * helper that watches syncStateChanged and the captured log.
 */
#include "core/HTTPError.h"
#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "vocabulary/EditorFixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace ondral;
using namespace std::chrono_literals;
using ondral::test::StubResponse;

namespace {

class EditorModelTest : public ::testing::Test, public test::VocabularyEditorFixture {
protected:
    // The model over a stored list of `rules`, loaded as the page does on appearing.
    VocabularyEditorModel& editorWith(const VocabularyRules& rules)
    {
        // Settings are written before the model is made, so loadRules reads this list, and the
        // items keep these rules' ids.
        settings.setVocabularyGlobal(rules);
        VocabularyEditorModel& editor = makeModel();
        editor.loadRules();
        return editor;
    }
    // Positions index the whole working list, not the filtered one.
    QUuid idAt(qsizetype position) const { return model->items().at(position).id; }
    QStringList items() const { return texts(model->items()); }
    // filteredRules is the rules the search leaves, in list order.
    QStringList shown() const { return texts(model->filteredRules()); }
};

TEST_F(EditorModelTest, SearchMatchesEitherTextAnywhereIgnoringCase)
{
    auto& editor = editorWith({rule("Steam", "stream"), rule("tea m", "team"), rule("x", "teamwork"),
                               rule("tea m", "tea m"), rule("Ünïcode", "")});
    struct Case {
        const char* search;
        QStringList shown;
    };
    // A search of only whitespace shows everything, and "  work " still matches "teamwork", so the
    // search is trimmed before matching. Matching is a case-insensitive substring test on either
    // text: "TEAM" finds "Steam" and "teamwork" but not "tea m", whose space breaks the word, and
    // "*" is matched literally.
    const std::vector<Case> table{
        {"", items()},
        {"  \n\t ", items()},
        {"TEAM", {"Steam>stream", "tea m>team", "x>teamwork"}},
        {"  work ", {"x>teamwork"}},
        {"ünï", {"Ünïcode>"}},
        {"unicode", {}},  // no folding of diacritics
        {"*", {}},
    };
    for (const Case& c : table) {
        editor.setSearchText(QString::fromUtf8(c.search));
        EXPECT_EQ(shown(), c.shown) << c.search;
    }
}

TEST_F(EditorModelTest, EditsAreHiddenByTheSearchButKeptAndSaved)
{
    auto& editor = editorWith({rule("on dral", "Ondral"), rule("b", "c")});
    editor.setSearchText(QStringLiteral("dral"));
    const QUuid first = idAt(0);
    // Both texts change to ones without "dral", so the rule drops out of the filter while the edit
    // stays in items.
    editor.setCorrect(first, QStringLiteral("Ond"));
    editor.setIncorrect(first, QStringLiteral("ond"));
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_EQ(items().first(), QStringLiteral("ond>Ond"));
    // One second after the last edit, the autosave stores the whole list, including the hidden
    // edited rule.
    scheduler.advance(1s);
    EXPECT_EQ(stored(), (QStringList{"ond>Ond", "b>c"}));
}

TEST_F(EditorModelTest, AMoveWithinTheWholeListIsStoredAtOnce)
{
    auto& editor = editorWith({rule("A", "1"), rule("B", "2"), rule("C", "3")});
    const QStringList stored0 = stored();
    // A move to the same position, a negative index, or an index past the end (3 in a list of
    // three) is ignored, and the list stays as loaded.
    for (const auto& [from, to] : std::vector<std::pair<qsizetype, qsizetype>>{{1, 1}, {-1, 0}, {0, -1}, {3, 0}, {0, 3}}) {
        editor.moveRule(from, to);
        EXPECT_EQ(items(), stored0) << from << "->" << to;
    }
    // Moving 0 to 2 takes A out and puts it back at the end, so [A,B,C] becomes [B,C,A]. The store
    // follows at once, without the scheduler.
    editor.moveRule(0, 2);
    EXPECT_EQ(items(), (QStringList{"B>2", "C>3", "A>1"}));
    EXPECT_EQ(stored(), items());
    editor.moveRule(2, 0);
    EXPECT_EQ(stored(), stored0);
    // Moves save synchronously, so no autosave is left queued.
    EXPECT_EQ(scheduler.pendingCount(), 0u);

    // Like a delete, a move stores the working list as it is: an edit waiting
    // for its autosave and an empty rule go with it.
    editor.setCorrect(idAt(0), QStringLiteral("one"));
    editor.addRule();
    // The list is back to [A,B,C] plus a blank rule. Moving A down one gives [B,A,C,blank], and
    // A's pending "one" and the blank rule are stored with it.
    editor.moveRule(0, 1);
    EXPECT_EQ(stored(), (QStringList{"B>2", "A>one", "C>3", ">"}));
}

TEST_F(EditorModelTest, MovingAShownRuleUpPassesAHiddenOne)
{
    auto& editor = editorWith({rule("Alpha", "x"), rule("Beta", "y"), rule("Gamma", "x")});
    editor.setSearchText(QStringLiteral("X"));
    ASSERT_EQ(shown(), (QStringList{"Alpha>x", "Gamma>x"}));
    // position() maps Gamma's id to index 2 in the whole list. Moving it to 1 takes it past the
    // hidden Beta, and the shown order Alpha, Gamma does not change.
    editor.moveRule(*editor.position(idAt(2)), 1);
    EXPECT_EQ(items(), (QStringList{"Alpha>x", "Gamma>x", "Beta>y"}));
    EXPECT_EQ(shown(), (QStringList{"Alpha>x", "Gamma>x"}));
}

TEST_F(EditorModelTest, AddedRulesAreEmptyUnsavedAndMayBeHidden)
{
    auto& editor = editorWith({rule("a", "b")});
    editor.setSearchText(QStringLiteral("a"));
    // addRule appends a rule and returns its new id. The rule is not selected, not stored and gets
    // no autosave, and with "a" searched it stays hidden because both its texts are empty.
    const QUuid added = editor.addRule();
    EXPECT_NE(added, idAt(0));
    EXPECT_EQ(editor.rule(added), (VocabularyEditorModel::EditableRule{added, {}, {}}));
    EXPECT_EQ(shown(), (QStringList{"a>b"}));
    EXPECT_EQ(stored(), (QStringList{"a>b"}));
    EXPECT_FALSE(editor.selectedRule());
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    editor.setSearchText(QString());
    EXPECT_EQ(shown(), (QStringList{"a>b", ">"}));
    // Save stores everything as it is, the empty rule included.
    editor.saveRules();
    EXPECT_EQ(stored(), (QStringList{"a>b", ">"}));
    // The stored rule keeps the id the model gave it.
    EXPECT_EQ(settings.vocabularyGlobal().last().id, added);
}

TEST_F(EditorModelTest, AutosaveComesOneSecondAfterTheLastEditOfACompleteRule)
{
    auto& editor = editorWith({});
    const QUuid first = editor.addRule();
    const QUuid second = editor.addRule();

    // A transcribed term without a replacement saves nothing; nor does a blank one.
    editor.setIncorrect(first, QStringLiteral("on dral"));
    scheduler.advance(1s);
    // A blank replacement still leaves the rule incomplete, so even two seconds later nothing has
    // been queued.
    editor.setCorrect(first, QStringLiteral("  \n"));
    scheduler.advance(2s);
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_FALSE(editor.hasPendingAutosave(first));

    // Keystrokes closer than a second apart keep restarting the rule's second.
    for (const char* typed : {"O", "On", "Ond", "Ondral"}) {
        editor.setCorrect(first, QString::fromUtf8(typed));
        // 900ms is less than a second, so each keystroke cancels and restarts the rule's autosave.
        // After the loop, the last edit ("Ondral") is 900ms old.
        scheduler.advance(900ms);
        EXPECT_TRUE(stored().isEmpty()) << typed;
    }
    // The other rule is timed on its own.
    editor.setIncorrect(second, QStringLiteral("x"));
    editor.setCorrect(second, QStringLiteral("y"));
    // 100ms more makes first's last edit one second old. Its autosave fires and stores the whole
    // list, including second's edit, whose own autosave is still waiting.
    scheduler.advance(100ms);
    EXPECT_EQ(stored(), (QStringList{"on dral>Ondral", "x>y"}));
    EXPECT_FALSE(editor.hasPendingAutosave(first));
    EXPECT_TRUE(editor.hasPendingAutosave(second));

    // A complete rule's autosave stores the whole list, empty rules included.
    editor.addRule();
    // Another 900ms completes second's one second. Its autosave stores the list again, now with
    // the added blank rule.
    scheduler.advance(900ms);
    EXPECT_EQ(stored(), (QStringList{"on dral>Ondral", "x>y", ">"}));
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST_F(EditorModelTest, ADeleteRemovesByIdSavesAtOnceAndDropsThePendingAutosave)
{
    auto& editor = editorWith({rule("a", "1"), rule("b", "2"), rule("c", "3")});
    const QUuid a = idAt(0), b = idAt(1), c = idAt(2);
    editor.setCorrect(a, QStringLiteral("one"));
    editor.setCorrect(b, QStringLiteral("two"));
    // Deleting a stores the list at once and drops a's pending autosave. b's unsaved "two" is
    // stored with the delete, while b's own autosave still waits.
    editor.deleteRule(a);
    EXPECT_EQ(stored(), (QStringList{"b>two", "c>3"}));
    EXPECT_FALSE(editor.hasPendingAutosave(a));
    EXPECT_TRUE(editor.hasPendingAutosave(b));

    // Edits still reach their own rule after the positions moved; a deleted
    // rule's id neither reads nor writes.
    editor.setIncorrect(c, QStringLiteral("see"));
    // Setters ignore an id that is no longer in the list, and rule() returns nothing for it.
    editor.setIncorrect(a, QStringLiteral("ghost"));
    EXPECT_EQ(items(), (QStringList{"b>two", "see>3"}));
    EXPECT_FALSE(editor.rule(a));
    EXPECT_FALSE(editor.hasPendingAutosave(a));
    // b's autosave then stores the list again, now with c's later edit too.
    scheduler.advance(1s);
    EXPECT_EQ(stored(), (QStringList{"b>two", "see>3"}));
}

TEST_F(EditorModelTest, TheFooterDeleteRemovesTheSelectedRuleLikeARowDelete)
{
    auto& editor = editorWith({rule("a", "1"), rule("b", "2")});
    QSignalSpy selection(&editor, &VocabularyEditorModel::selectionChanged);
    // With nothing selected, the footer delete removes nothing.
    editor.deleteSelectedRule();
    EXPECT_EQ(items().size(), 2);

    // An unknown id is refused, and selectionChanged is not emitted.
    editor.setSelectedRule(QUuid::createUuid());  // not in the list
    EXPECT_FALSE(editor.selectedRule());
    EXPECT_EQ(selection.count(), 0);

    const QUuid b = idAt(1);
    editor.setSelectedRule(b);
    editor.setCorrect(b, QStringLiteral("two"));
    editor.deleteSelectedRule();
    EXPECT_FALSE(editor.selectedRule());
    // Two emissions: one for selecting b and one for the delete clearing the selection.
    EXPECT_EQ(selection.count(), 2);
    EXPECT_EQ(stored(), (QStringList{"a>1"}));
    EXPECT_FALSE(editor.hasPendingAutosave(b));
    EXPECT_EQ(scheduler.pendingCount(), 0u);

    // A selected rule removed by its row's delete is no longer selected.
    editor.setSelectedRule(idAt(0));
    editor.deleteRule(idAt(0));
    EXPECT_FALSE(editor.selectedRule());
}

// Whatever hides the selected rule ends the selection, so the footer's Delete
// never removes a rule the user cannot see.
TEST_F(EditorModelTest, OnlyAShownRuleStaysSelected)
{
    auto& editor = editorWith({rule("Alpha", "x"), rule("Beta", "y")});
    const QUuid alpha = idAt(0), beta = idAt(1);
    QSignalSpy selection(&editor, &VocabularyEditorModel::selectionChanged);
    struct Step {
        const char* name;
        std::function<void()> act;
        std::optional<QUuid> selected;
    };
    // Each step runs and the selection is checked after it. selectionChanged fires six times:
    // choosing Alpha, "zzz" hiding it, choosing Beta, the edit hiding Beta, choosing Alpha under
    // "zz", and the reload clearing that choice.
    const std::vector<Step> steps{
        {"chosen", [&] { editor.setSelectedRule(alpha); }, alpha},
        {"a search that still shows it", [&] { editor.setSearchText(QStringLiteral("ALP")); }, alpha},
        {"a search that hides it", [&] { editor.setSearchText(QStringLiteral("zzz")); }, std::nullopt},
        {"the search cleared again", [&] { editor.setSearchText(QString()); }, std::nullopt},
        {"a rule the search hides cannot be chosen", [&] {
             editor.setSearchText(QStringLiteral("y"));
             editor.setSelectedRule(alpha);
         }, std::nullopt},
        {"chosen under the search", [&] { editor.setSelectedRule(beta); }, beta},
        {"an edit that hides it", [&] { editor.setCorrect(beta, QStringLiteral("b")); }, std::nullopt},
        {"reloaded, its stored texts do not match the search", [&] {
             editor.setSearchText(QString());
             editor.setCorrect(alpha, QStringLiteral("zz"));
             editor.setSearchText(QStringLiteral("zz"));
             editor.setSelectedRule(alpha);
             // loadRules brings back Alpha's stored "x", which "zz" does not match, so the
             // selection ends.
             editor.loadRules();
         }, std::nullopt},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(editor.selectedRule(), step.selected) << step.name;
    }
    EXPECT_EQ(selection.count(), 6);

    // With nothing shown selected the footer's Delete removes nothing.
    editor.setSearchText(QString());
    editor.setSelectedRule(alpha);
    editor.setSearchText(QStringLiteral("zzz"));
    // "zzz" hid alpha and so cleared its selection, which leaves the footer delete with no rule to
    // act on.
    editor.deleteSelectedRule();
    EXPECT_EQ(items(), (QStringList{"Alpha>x", "Beta>y"}));
    EXPECT_EQ(stored(), (QStringList{"Alpha>x", "Beta>y"}));
}

TEST_F(EditorModelTest, LoadingShowsTheStoredListAgain)
{
    auto& editor = editorWith({rule("a", "1"), rule("b", "2")});
    editor.moveRule(0, 1);  // stored at once
    editor.setSearchText(QStringLiteral("b"));
    const QUuid added = editor.addRule();
    editor.setIncorrect(added, QStringLiteral("bee"));
    editor.setSelectedRule(added);
    ASSERT_EQ(editor.selectedRule(), added);
    // Reloading drops the unsaved added rule and the selection but keeps the search text. The move
    // survives because it was stored when made.
    editor.loadRules();
    EXPECT_EQ(items(), (QStringList{"b>2", "a>1"}));
    EXPECT_EQ(editor.items().first().id, settings.vocabularyGlobal().first().id);
    EXPECT_FALSE(editor.selectedRule());
    EXPECT_EQ(editor.searchText(), QStringLiteral("b"));
}

TEST_F(EditorModelTest, APendingAutosaveOfACompleteRuleIsNotLostWithThePage)
{
    auto& editor = editorWith({rule("a", "1")});
    const QUuid blank = editor.addRule();
    editor.setIncorrect(blank, QStringLiteral("half"));
    // A half-filled rule has no autosave pending, so destroying the model stores nothing.
    model.reset();
    EXPECT_EQ(stored(), (QStringList{"a>1"}));

    auto& again = editorWith({rule("a", "1")});
    again.setCorrect(idAt(0), QStringLiteral("one"));
    // The complete edit's pending autosave is carried out when the model is destroyed.
    model.reset();
    EXPECT_EQ(stored(), (QStringList{"a>one"}));
    scheduler.advance(2s);  // nothing left to run
}

class EditorSyncTest : public EditorModelTest {
protected:
    // Starts an upload and waits for it to end: busy and without an error
    // first, then no longer busy.
    void syncAndWait(VocabularyEditorModel& editor)
    {
        QList<bool> busy;
        const auto seen = QObject::connect(&editor, &VocabularyEditorModel::syncStateChanged, [&] {
            busy << editor.isSyncing();
            if (editor.isSyncing()) {
                EXPECT_FALSE(editor.syncError());
            }
        });
        editor.syncToCloud();
        // waitUntil runs the event loop until the upload ends, because the reply arrives from the
        // loopback stub while the loop runs.
        EXPECT_TRUE(test::waitUntil([&] { return !editor.isSyncing(); }));
        // The lambda captures locals by reference, so it is disconnected before they go out of
        // scope.
        QObject::disconnect(seen);
        EXPECT_EQ(busy, (QList<bool>{true, false}));
    }
    // Only messages logged under the "settings" category.
    QStringList settingsLog() const { return log->messages(QStringLiteral("settings")); }

    test::LogCapture log;
};

TEST_F(EditorSyncTest, AnUploadStoresTheWorkingListFirstAndSendsTheStoredOne)
{
    stub.enqueue(StubResponse::json(200, R"({"success":true,"synced_count":2})"));
    auto& editor = editorWith({rule("on dral", "Ondral")});
    editor.addRule();
    // The clock moves before the upload, so lastSyncDate is checked against the moment of the
    // upload.
    clock.advance(90s);
    syncAndWait(editor);

    EXPECT_EQ(stored(), (QStringList{"on dral>Ondral", ">"}));
    ASSERT_EQ(stub.requestCount(), 1);
    const test::RecordedRequest sent = stub.requests().front();
    EXPECT_EQ(sent.path(), QStringLiteral("/functions/v1/vocabulary"));
    EXPECT_EQ(sent.header("x-device-id"), QByteArray("DEVICE-1"));
    // The blank added rule is sent too, with order 1 (its position in the list) and enabled set to
    // true.
    EXPECT_TRUE(sent.body.contains(R"({"incorrect":"","correct":"","order":1,"enabled":true})"));
    EXPECT_EQ(editor.lastSyncDate(), clock.now());
    EXPECT_FALSE(editor.syncError());
    EXPECT_TRUE(settingsLog().contains(QStringLiteral("Successfully synced vocabulary rules to backend")));
}

TEST_F(EditorSyncTest, FailuresAreRecordedAndKeepTheLastSuccess)
{
    struct Case {
        const char* label;
        std::optional<StubResponse> reply;  // nothing: the URL cannot be formed
        const char* error;
        const char* logged;
        int requests;
    };
    const std::vector<Case> table{
        {"not found", StubResponse::reply(404), "HTTP error: 404", "httpError(404)", 1},
        {"stored nothing", StubResponse::json(200, R"({"success":false,"synced_count":0,"message":"no"})"),
         "Server error: no", R"(serverError("no"))", 1},
        {"unformable URL", std::nullopt, "Invalid URL", "invalidURL", 0},
    };
    // One success comes first, so each failure can be checked to leave that date in place.
    stub.enqueue(StubResponse::json(200, R"({"success":true,"synced_count":1})"));
    auto& editor = editorWith({rule("a", "b")});
    syncAndWait(editor);
    const std::optional<QDateTime> success = editor.lastSyncDate();
    ASSERT_TRUE(success);
    for (const Case& c : table) {
        SCOPED_TRACE(c.label);
        // Each case starts with a fresh stub, and the fallback answers any request it receives.
        stub.reset();
        log->clear();
        clock.advance(1min);
        if (c.reply)
            stub.setFallback(*c.reply);
        // This string is not a valid URL, so the upload fails before any request is sent and the
        // request count is 0.
        serviceURL = c.reply ? stub.url().toString() : QStringLiteral("not a url");
        syncAndWait(editor);
        EXPECT_EQ(editor.syncError(), QString::fromUtf8(c.error));
        EXPECT_EQ(editor.lastSyncDate(), success);
        EXPECT_EQ(stub.requestCount(), c.requests);
        // Exactly one log line per failure: the prefix, then the error's debug form.
        EXPECT_EQ(settingsLog(), QStringList{QStringLiteral("Failed to sync vocabulary rules: ") + QString::fromUtf8(c.logged)});
    }
    // No failure changes the stored list.
    EXPECT_EQ(stored(), (QStringList{"a>b"}));
}

TEST_F(EditorSyncTest, ATransportFailureShowsItsOwnText)
{
    // Nothing listens on this port, so the connection fails below HTTP and the error shown is
    // URLLoadingError's own description.
    serviceURL = test::LoopbackHttpStub::unusedPortURL().toString();
    auto& editor = editorWith({});
    syncAndWait(editor);
    ASSERT_TRUE(editor.syncError());
    EXPECT_EQ(*editor.syncError(), URLLoadingError(URLLoadingError::Code::CannotConnectToHost).description());
}

}  // namespace
