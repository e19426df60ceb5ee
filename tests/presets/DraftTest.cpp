/*
 * Checks CustomPresetDraft, the plain value behind the preset editor, without any widgets: its
 * limits and validity, its counters and first failing reason, its change tracking against where it
 * started, and how build and duplicateOf turn it into a stored CustomPreset. Lengths count
 * user-perceived characters, so the tables mix plain letters with multi-unit emoji, combining
 * marks and joined sequences to tell characters apart from UTF-16 units. A fixed kNow is passed
 * wherever a time is stamped, so results compare exactly. The file also pins the example texts,
 * the offered icon list, the deletion message and the wording of elapsedTimeText.
 */
#include "platform/SymbolIcons.h"
#include "presets/CustomPresetDraft.h"
#include "presets/PresetsSettingsSection.h"
#include "support/QtPrinters.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace ondral;

namespace {

// A fixed instant for build, duplicateOf and elapsedTimeText, so createdAt values and elapsed
// texts compare exactly.
const QDateTime kNow(QDate(2026, 3, 4), QTime(10, 30), Qt::UTC);

QString repeated(const QString& unit, int times)
{
    return unit.repeated(times);
}

// The draft is default-constructed, so it counts as new and its icon stays at the default.
CustomPresetDraft draft(const QString& name, const QString& description, const QString& instructions)
{
    CustomPresetDraft d;
    d.name = name;
    d.description = description;
    d.instructions = instructions;
    return d;
}

// A stored preset with every optional field set and cloud processing off, so tests can see which
// fields build and duplicateOf keep, reset or replace.
CustomPreset stored()
{
    CustomPreset p;
    p.id = QUuid::createUuid();
    p.name = QStringLiteral("Standup");
    p.icon = QStringLiteral("person.3");
    p.description = QStringLiteral("Daily notes");
    p.instructions = QStringLiteral("List blockers first.");
    p.createdAt = QDateTime(QDate(2025, 12, 1), QTime(8, 0), Qt::UTC);
    p.lastUsedAt = QDateTime(QDate(2026, 2, 1), QTime(8, 0), Qt::UTC);
    p.isCloudProcessingRequired = false;
    return p;
}

}  // namespace

TEST(CustomPresetDraftTest, ValidityCountsUserPerceivedCharactersAndTakesSpacesAsContent)
{
    const QString a = QStringLiteral("a");
    const QString thumb = QStringLiteral("👍🏽");                     // emoji with a skin tone: 4 UTF-16 units
    const QString accent = QStringLiteral("e\u0301");                 // a letter and a combining mark
    const QString family = QStringLiteral("👨\u200D👩\u200D👧\u200D👦"); // a ZWJ family: 11 UTF-16 units
    struct Case {
        const char* what;
        QString name, description, instructions;
        bool valid;
    };
    // Each limit is checked at its edge and one past it. The multi-unit rows would pass or fail
    // differently if UTF-16 units were counted: 30 thumbs are 120 units, 30 accented letters 60,
    // and 30 families 330, yet all are valid. Whitespace-only fields count as content.
    const std::vector<Case> table{
        {"30-character name", repeated(a, 30), {}, a, true},
        {"31-character name", repeated(a, 31), {}, a, false},
        {"100-character description", a, repeated(a, 100), a, true},
        {"101-character description", a, repeated(a, 101), a, false},
        {"500-character instructions", a, {}, repeated(a, 500), true},
        {"501-character instructions", a, {}, repeated(a, 501), false},
        {"empty name", {}, {}, a, false},
        {"empty instructions", a, {}, {}, false},
        {"name of spaces", QStringLiteral("   "), {}, a, true},
        {"instructions of spaces", a, {}, QStringLiteral("  "), true},
        {"30 emoji with a skin tone", repeated(thumb, 30), {}, a, true},
        {"31 emoji with a skin tone", repeated(thumb, 31), {}, a, false},
        {"30 letters with a combining mark", repeated(accent, 30), {}, a, true},
        {"31 letters with a combining mark", repeated(accent, 31), {}, a, false},
        {"30 ZWJ families", repeated(family, 30), {}, a, true},
        {"31 ZWJ families", repeated(family, 31), {}, a, false},
        {"100 ZWJ families as description", a, repeated(family, 100), a, true},
    };
    for (const Case& c : table)
        EXPECT_EQ(draft(c.name, c.description, c.instructions).isValid(), c.valid) << c.what;
}

TEST(CustomPresetDraftTest, CountersCountPastTheLimit)
{
    // The description repeats a three-person family 101 times, which is 808 UTF-16 units but
    // counts as 101. The instructions are 24 units but count as 12. Counters keep counting past a
    // limit instead of clamping.
    const CustomPresetDraft d = draft(QStringLiteral("a").repeated(31), QStringLiteral("👨\u200D👩\u200D👧").repeated(101),
                                      QStringLiteral("e\u0301").repeated(12));
    EXPECT_EQ(d.nameCounter(), QStringLiteral("31/30 characters"));
    EXPECT_EQ(d.descriptionCounter(), QStringLiteral("101/100 characters"));
    EXPECT_EQ(d.instructionsCounter(), QStringLiteral("12/500 characters"));
    EXPECT_EQ(CustomPresetDraft().nameCounter(), QStringLiteral("0/30 characters"));
}

TEST(CustomPresetDraftTest, TheReasonItCannotBeSavedIsTheFirstInTheFormsOrder)
{
    const QString a = QStringLiteral("a");
    // Several rows break more than one rule, yet only the first in form order is reported. The
    // second row has no name, a long description and no instructions, and it reports only the
    // name.
    const struct {
        QString name, description, instructions;
        const char* reason;
    } table[] = {
        {a, {}, a, ""},
        {{}, repeated(a, 101), {}, "Give the preset a name."},
        {repeated(a, 31), repeated(a, 101), {}, "The name is longer than 30 characters."},
        {a, repeated(a, 101), {}, "The description is longer than 100 characters."},
        {a, {}, {}, "Write the instructions."},
        {a, {}, repeated(a, 501), "The instructions are longer than 500 characters."},
    };
    for (const auto& c : table) {
        const CustomPresetDraft d = draft(c.name, c.description, c.instructions);
        EXPECT_EQ(d.invalidReason(), QString::fromLatin1(c.reason));
        // Validity and an empty reason must agree in every row.
        EXPECT_EQ(d.isValid(), d.invalidReason().isEmpty());
        // With plain ASCII one character is one UTF-16 unit, so size() gives the expected
        // over-limit flags here.
        EXPECT_EQ(d.isNameOverLimit(), c.name.size() > 30);
        EXPECT_EQ(d.isDescriptionOverLimit(), c.description.size() > 100);
        EXPECT_EQ(d.isInstructionsOverLimit(), c.instructions.size() > 500);
    }
}

TEST(CustomPresetDraftTest, ChangesAreWhatDiffersFromWhereTheEditorStarted)
{
    // Runs once for a new draft and once for one opened on stored(), because changes are measured
    // against whichever start the draft had.
    for (const std::optional<CustomPreset>& start : {std::optional<CustomPreset>(), std::optional<CustomPreset>(stored())}) {
        CustomPresetDraft d(start);
        EXPECT_FALSE(d.hasChanges());
        const CustomPresetDraft unchanged = d;
        // Each editable text field in turn gets one extra character and is checked, then the copy
        // taken beforehand restores the draft for the next field.
        for (QString CustomPresetDraft::*field : {&CustomPresetDraft::name, &CustomPresetDraft::icon,
                                                  &CustomPresetDraft::description, &CustomPresetDraft::instructions}) {
            d.*field += QStringLiteral("x");
            EXPECT_TRUE(d.hasChanges());
            d = unchanged;
        }
        // Typed and typed back is no change.
        d.name += QStringLiteral("x");
        d.name.chop(1);
        EXPECT_FALSE(d.hasChanges());
    }
}

TEST(CustomPresetDraftTest, StartsEmptyWithAStarOrFromTheEditedPreset)
{
    const CustomPresetDraft fresh;
    EXPECT_FALSE(fresh.isEditing());
    EXPECT_EQ(fresh.icon, QStringLiteral("star"));
    EXPECT_TRUE(fresh.name.isEmpty() && fresh.description.isEmpty() && fresh.instructions.isEmpty());
    EXPECT_FALSE(fresh.isValid());

    CustomPreset undescribed = stored();
    undescribed.description = std::nullopt;
    undescribed.icon = QStringLiteral("no.such.symbol");
    // An unknown icon name is copied through as it is, and a missing description becomes an empty
    // string in the draft.
    const CustomPresetDraft editing(undescribed);
    EXPECT_TRUE(editing.isEditing());
    EXPECT_EQ(editing.name, QStringLiteral("Standup"));
    EXPECT_EQ(editing.icon, QStringLiteral("no.such.symbol"));
    EXPECT_EQ(editing.description, QString());
    EXPECT_EQ(editing.instructions, QStringLiteral("List blockers first."));
    EXPECT_TRUE(editing.isValid());
}

TEST(CustomPresetDraftTest, BuildingANewPresetTakesTheTextsAsTypedAndLeavesAnEmptyDescriptionOut)
{
    const QUuid id = QUuid::createUuid();
    // The leading and trailing spaces and the trailing newline must come back unchanged, because
    // build does not trim.
    CustomPresetDraft d = draft(QStringLiteral("  Review "), QString(), QStringLiteral("Be kind.\n"));
    d.icon = QStringLiteral("book");
    const CustomPreset built = d.build(kNow, id);
    EXPECT_EQ(built.id, id);
    EXPECT_EQ(built.name, QStringLiteral("  Review "));
    EXPECT_EQ(built.icon, QStringLiteral("book"));
    // An empty description is left out as nullopt, while the whitespace-only one below is kept, so
    // only an empty string is dropped.
    EXPECT_EQ(built.description, std::nullopt);
    EXPECT_EQ(built.instructions, QStringLiteral("Be kind.\n"));
    EXPECT_EQ(built.createdAt, kNow);
    EXPECT_EQ(built.lastUsedAt, std::nullopt);
    EXPECT_TRUE(built.isCloudProcessingRequired);

    d.description = QStringLiteral("  ");
    EXPECT_EQ(d.build(kNow).description, QStringLiteral("  "));
    EXPECT_NE(d.build(kNow).id, d.build(kNow).id);  // a fresh id each time without one given
}

TEST(CustomPresetDraftTest, BuildingAnEditedPresetKeepsItsIdentityAndClearsItsLastUse)
{
    const CustomPreset original = stored();
    CustomPresetDraft d(original);
    d.name = QStringLiteral("Standup notes");
    d.description.clear();
    // The id passed in is ignored for an edited preset: its own id and creation time are kept, and
    // lastUsedAt is cleared.
    const CustomPreset built = d.build(kNow, QUuid::createUuid());
    EXPECT_EQ(built.id, original.id);
    EXPECT_EQ(built.createdAt, original.createdAt);
    EXPECT_EQ(built.name, QStringLiteral("Standup notes"));
    EXPECT_EQ(built.icon, QStringLiteral("person.3"));
    EXPECT_EQ(built.description, std::nullopt);
    EXPECT_EQ(built.lastUsedAt, std::nullopt);
    // stored() had cloud processing off, yet the built preset requires it.
    EXPECT_TRUE(built.isCloudProcessingRequired);
}

TEST(CustomPresetDraftTest, DuplicateAppendsCopyAndStartsAFreshPreset)
{
    const CustomPreset source = stored();
    const QUuid id = QUuid::createUuid();
    const CustomPreset copy = duplicateOf(source, kNow, id);
    // The id and createdAt come from the arguments and the last use is dropped, so the copy shares
    // only its texts and icon with the source.
    EXPECT_EQ(copy.id, id);
    EXPECT_EQ(copy.name, QStringLiteral("Standup Copy"));
    EXPECT_EQ(copy.icon, source.icon);
    EXPECT_EQ(copy.description, source.description);
    EXPECT_EQ(copy.instructions, source.instructions);
    EXPECT_EQ(copy.createdAt, kNow);
    EXPECT_EQ(copy.lastUsedAt, std::nullopt);
    EXPECT_TRUE(copy.isCloudProcessingRequired);
    // Duplicating a copy appends another suffix rather than numbering it.
    EXPECT_EQ(duplicateOf(copy, kNow).name, QStringLiteral("Standup Copy Copy"));
}

TEST(CustomPresetDraftTest, TheExamplesWriteTheirLongTextsExactlyAndNothingElse)
{
    const QList<PresetExample>& examples = presetExamples();
    ASSERT_EQ(examples.size(), 2);
    EXPECT_EQ(examples[0].title, QStringLiteral("Code Review"));
    EXPECT_EQ(examples[0].cardText,
              QStringLiteral("Format as constructive code review feedback. Be specific, actionable, and kind."));
    EXPECT_EQ(examples[0].instructions.toUtf8(),
              QByteArray("Format this as constructive code review feedback. Be specific, actionable, and kind. "
                         "Focus on improvements, not criticisms."));
    // The second example's length, 126, shows again as the editor's instructions counter after
    // Use.
    EXPECT_EQ(examples[0].instructions.size(), 123);
    EXPECT_EQ(examples[1].title, QStringLiteral("Blog Outline"));
    EXPECT_EQ(examples[1].cardText,
              QStringLiteral("Create a blog post outline with headline, 3-5 sections, key points, and conclusion."));
    EXPECT_EQ(examples[1].instructions.toUtf8(),
              QByteArray("Convert this into a blog post outline with:\n- Catchy headline\n- 3-5 main sections\n"
                         "- Key points under each section\n- Conclusion"));
    EXPECT_EQ(examples[1].instructions.size(), 126);

    CustomPresetDraft d = draft(QString(), QStringLiteral("kept"), QStringLiteral("replaced"));
    d.icon = QStringLiteral("tag");
    // use copies only the instructions into the draft, keeping the name, description and icon.
    d.use(examples[1]);
    EXPECT_EQ(d.instructions, examples[1].instructions);
    EXPECT_EQ(d.name, QString());
    EXPECT_EQ(d.description, QStringLiteral("kept"));
    EXPECT_EQ(d.icon, QStringLiteral("tag"));
    EXPECT_FALSE(d.isValid());  // still no name
}

TEST(CustomPresetDraftTest, EveryOfferedIconIsDrawnBySymbolIcons)
{
    const QStringList& symbols = presetIconSymbols();
    // The total and the count of distinct entries are both checked, so a repeated symbol would
    // show as a mismatch. The editor's picker is expected to have the same 36 cells.
    EXPECT_EQ(symbols.size(), 36);
    EXPECT_EQ(QSet<QString>(symbols.cbegin(), symbols.cend()).size(), 36);
    EXPECT_EQ(symbols.first(), QStringLiteral("star"));
    EXPECT_EQ(symbols.last(), QStringLiteral("bookmark.fill"));
    // Each offered symbol must be drawable by the platform icon set.
    for (const QString& symbol : symbols)
        EXPECT_TRUE(platform::SymbolIcons::has(symbol)) << symbol.toStdString();
}

TEST(CustomPresetDraftTest, DeletionMessageQuotesTheName)
{
    EXPECT_EQ(presetDeletionMessage(QStringLiteral("Standup")),
              QStringLiteral("Are you sure you want to delete \"Standup\"? This action cannot be undone."));
}

TEST(ElapsedTimeTextTest, SaysHowLongAgoInTheLargestWholeUnit)
{
    struct Case {
        qint64 seconds;
        const char* text;
    };
    // Counts are cut to whole units, so 3599 seconds reads as 59 min and 86399 as 23 hr. Negative
    // gaps and gaps under a minute read as just now, 14 days as 2 weeks, and 45 days as 1 month.
    const std::vector<Case> table{{-5, "just now"},    {59, "just now"},         {60, "1 min ago"},
                                  {3599, "59 min ago"}, {3600, "1 hr ago"},        {86399, "23 hr ago"},
                                  {86400, "1 day ago"}, {6 * 86400, "6 days ago"}, {14 * 86400, "2 weeks ago"},
                                  {45 * 86400, "1 month ago"}, {800 * 86400, "2 years ago"}};
    for (const Case& c : table)
        EXPECT_EQ(elapsedTimeText(kNow, kNow.addSecs(c.seconds)), QString::fromLatin1(c.text)) << c.seconds;
}
