/*
 * Tests PresetManager against an in-memory store, a notification center and a manual clock,
 * checking what it loads, what it writes back and what it emits or posts for each operation. The
 * fixture counts every post of the preset-changed notification. `make()` builds a new manager over
 * the same store each time, so a second call acts as a restart that reads only what the first one
 * saved. Several tests call `setCloudProcessingEnabled(false)` as a marker: property writes save
 * nothing, so the stored value only turns false if a later operation saves. Later tests cover
 * cycling order, custom preset selection, the twenty-preset limit, updates and deletes, and
 * unreadable stored data that is kept aside.
 */
#include "core/AppNotifications.h"
#include "core/AppSettings.h"
#include "core/ReferenceDate.h"
#include "dictation/PresetManager.h"
#include "platform/InMemoryUserDefaults.h"
#include "platform/NotificationCenter.h"
#include "platform/fake/FakeLoginItems.h"
#include "platform/fake/ManualClock.h"
#include "platform/linux/JsonFileUserDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ondral;
using namespace std::chrono_literals;

namespace {

// Each call gets a fresh random id, so two presets with the same name are still different presets.
// `createdAt` is fixed at reference second 1000 and `lastUsedAt` is left unset, so `toJson()` on
// the same preset gives the same bytes on every call.
CustomPreset preset(const QString& name)
{
    CustomPreset p;
    p.id = QUuid::createUuid();
    p.name = name;
    p.icon = QStringLiteral("star");
    p.instructions = QStringLiteral("Rewrite as ") + name;
    p.createdAt = dateFromReferenceSeconds(1000);
    return p;
}

class PresetManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Registered in SetUp, so it is live before any manager exists. The observation is tied to
        // `context`. Every post must carry an empty userInfo.
        notifications.observe(QString::fromLatin1(notifications::presetChanged), &context,
                              [this](const platform::Notification& n) {
                                  ++presetChangedPosts;
                                  EXPECT_TRUE(n.userInfo.isEmpty());
                              });
    }

    // Every manager shares the fixture's store, notification center and clock, so posts from all
    // of them add to one count.
    std::unique_ptr<PresetManager> make() { return std::make_unique<PresetManager>(defaults, notifications, clock); }

    // Gives the raw bytes under a key, or an empty array when the key is absent, so tests can
    // compare the exact stored JSON.
    QByteArray stored(const char* key) const { return defaults.dataValue(QString::fromLatin1(key)).value_or(QByteArray()); }
    // Missing or damaged data parses to an empty array, so `size()` is 0 in those cases.
    QJsonArray storedPresets() const { return QJsonDocument::fromJson(stored(PresetManager::customPresetsKey)).array(); }

    platform::InMemoryUserDefaults defaults;
    platform::NotificationCenter notifications;
    platform::fake::ManualClock clock;
    QObject context;
    // Tests compare this to the number of operations they expect to post, e.g. one per cycling
    // step.
    int presetChangedPosts = 0;
};

TEST_F(PresetManagerTest, FirstStartHasTheInitialValues)
{
    const auto manager = make();
    EXPECT_EQ(manager->selectedPreset(), TranscriptionPreset::Raw);
    EXPECT_EQ(manager->selectedCustomPreset(), std::nullopt);
    EXPECT_TRUE(manager->cloudProcessingEnabled());
    EXPECT_FALSE(manager->hasShownPrivacyConsent());
    EXPECT_FALSE(manager->grammarCorrectionEnabled());
    EXPECT_TRUE(manager->contextSuggestionsEnabled());
    EXPECT_TRUE(manager->customPresets().isEmpty());
    EXPECT_TRUE(manager->dismissedSuggestions().isEmpty());
    // Constructing a manager on an empty store writes nothing.
    EXPECT_TRUE(defaults.storedKeys().isEmpty());
}

TEST_F(PresetManagerTest, LoadsWhatIsStored)
{
    const CustomPreset a = preset(QStringLiteral("A"));
    // Raw key strings rather than constants pin the exact stored key names and value forms the
    // manager must read.
    defaults.setObject(QStringLiteral("selectedTranscriptionPreset"), QStringLiteral("email"));
    defaults.setObject(QStringLiteral("cloudProcessingEnabled"), false);
    defaults.setObject(QStringLiteral("hasShownPresetPrivacyConsent"), true);
    defaults.registerDefaults({{QStringLiteral("grammarCorrectionEnabled"), true}});
    // The same preset appears twice, with the same id, to check that loading does not remove
    // duplicates.
    defaults.setObject(QStringLiteral("customPresets"), QByteArray("[" + a.toJson() + "," + a.toJson() + "]"));
    // Dismissed suggestions are stored as a JSON object from name to seconds after the reference
    // date, so 0 reads back as `dateFromReferenceSeconds(0)`.
    defaults.setObject(QStringLiteral("dismissedSuggestions"), QByteArray(R"({"tip":0})"));

    const auto manager = make();
    EXPECT_EQ(manager->selectedPreset(), TranscriptionPreset::Email);
    EXPECT_FALSE(manager->cloudProcessingEnabled());
    EXPECT_TRUE(manager->hasShownPrivacyConsent());
    EXPECT_TRUE(manager->grammarCorrectionEnabled());  // a registered default counts as present
    EXPECT_EQ(manager->customPresets(), (CustomPresets{a, a}));  // repeated ids are kept as stored
    EXPECT_EQ(manager->dismissedSuggestions().value(QStringLiteral("tip")), dateFromReferenceSeconds(0));

    // Only an exact raw value selects a preset.
    defaults.setObject(QStringLiteral("selectedTranscriptionPreset"), QStringLiteral("Email"));
    // The manager built above keeps its loaded value. Only this new one reads the changed string.
    EXPECT_EQ(make()->selectedPreset(), TranscriptionPreset::Raw);
}

TEST_F(PresetManagerTest, SavesEveryOwnedKeyInItsStoredForm)
{
    const auto manager = make();
    const CustomPreset a = preset(QStringLiteral("A"));
    manager->setDismissedSuggestions({{QStringLiteral("tip"), dateFromReferenceSeconds(12.5)}});
    manager->addCustomPreset(a);
    manager->selectPreset(TranscriptionPreset::Meeting);

    // One save writes every owned key, including the untouched ones at their first-start values,
    // as plain bools. The built-in preset is stored as its lowercase raw string.
    EXPECT_EQ(defaults.stringValue(QStringLiteral("selectedTranscriptionPreset")), QStringLiteral("meeting"));
    EXPECT_EQ(defaults.storedObject(QStringLiteral("cloudProcessingEnabled")), QVariant(true));
    EXPECT_EQ(defaults.storedObject(QStringLiteral("hasShownPresetPrivacyConsent")), QVariant(false));
    EXPECT_EQ(stored(PresetManager::customPresetsKey), "[" + a.toJson() + "]");
    // Dates are stored as seconds relative to the reference date, and the fraction is kept: 12.5
    // stays 12.5.
    EXPECT_EQ(stored(PresetManager::dismissedSuggestionsKey), QByteArray(R"({"tip":12.5})"));

    // The restarted manager must read back every saved value equal to what the first one held.
    const auto restarted = make();
    EXPECT_EQ(restarted->selectedPreset(), TranscriptionPreset::Meeting);
    EXPECT_EQ(restarted->customPresets(), manager->customPresets());
    EXPECT_EQ(restarted->dismissedSuggestions(), manager->dismissedSuggestions());
}

TEST_F(PresetManagerTest, RestoringDefaultsKeepsOnlyWhatTheStoreStillHolds)
{
    const CustomPreset a = preset(QStringLiteral("A"));
    const auto manager = make();
    manager->addCustomPreset(a);
    manager->selectCustomPreset(a);
    manager->setCloudProcessingEnabled(false);
    manager->setHasShownPrivacyConsent(true);
    manager->setGrammarCorrectionEnabled(true);
    manager->setDismissedSuggestions({{QStringLiteral("tip"), dateFromReferenceSeconds(1)}});
    manager->saveSettings();
    // Captured as the stored QVariant so it can be put back with exactly the saved type and bytes.
    const QVariant keptPresets = defaults.storedObject(QString::fromLatin1(PresetManager::customPresetsKey));

    // The store is cleared but for the custom presets.
    for (const QString& key : defaults.storedKeys())
        defaults.removeObject(key);
    defaults.setObject(QString::fromLatin1(PresetManager::customPresetsKey), keptPresets);
    // The spies start after the save, so they count only what `restoreDefaults()` emits.
    QSignalSpy selection(manager.get(), &PresetManager::selectedCustomPresetChanged);
    QSignalSpy presets(manager.get(), &PresetManager::customPresetsChanged);
    // Rereads the now-bare store. Every setting returns to its first-start value and the custom
    // selection is cleared with one signal. The list reloads with the same content and emits
    // nothing, and nothing is written back.
    manager->restoreDefaults();

    EXPECT_EQ(manager->selectedPreset(), TranscriptionPreset::Raw);
    EXPECT_EQ(manager->selectedCustomPreset(), std::nullopt);
    EXPECT_TRUE(manager->cloudProcessingEnabled());
    EXPECT_FALSE(manager->hasShownPrivacyConsent());
    EXPECT_FALSE(manager->grammarCorrectionEnabled());
    EXPECT_TRUE(manager->dismissedSuggestions().isEmpty());
    ASSERT_EQ(manager->customPresets().size(), 1);
    EXPECT_EQ(manager->customPresets().first().id, a.id);
    EXPECT_EQ(selection.count(), 1);
    EXPECT_EQ(presets.count(), 0) << "the kept list never empties on the way";
    EXPECT_EQ(defaults.storedKeys(), QStringList{QString::fromLatin1(PresetManager::customPresetsKey)}) << "saves nothing";
}

TEST_F(PresetManagerTest, TheSettingsObjectOwnsGrammarCorrectionAndContextSuggestions)
{
    platform::fake::FakeLoginItems loginItems;
    // The settings object writes to the same store as the manager.
    AppSettings settings(defaults, loginItems, QStringLiteral("test"));
    const auto manager = make();
    settings.setGrammarCorrectionEnabled(true);
    settings.setContextSuggestionsEnabled(false);

    // This manager was built before the settings writes, so its own copies are the first-start
    // values false and true. Its save must leave the values written by the settings object in
    // place.
    manager->cyclePreset();  // saves
    EXPECT_TRUE(defaults.boolValue(QStringLiteral("grammarCorrectionEnabled")));
    EXPECT_FALSE(defaults.boolValue(QStringLiteral("contextSuggestionsEnabled")));
}

// From Raw, cycling goes Grammar, Email, Meeting and back to Raw. Each step posts once and emits
// `selectedPresetChanged` once, and the last save leaves "raw" in the store.
TEST_F(PresetManagerTest, CyclingThroughTheBuiltInPresetsPostsEveryStep)
{
    const auto manager = make();
    QSignalSpy changed(manager.get(), &PresetManager::selectedPresetChanged);
    std::vector<TranscriptionPreset> seen;
    for (int i = 0; i < 4; ++i) {
        manager->cyclePreset();
        seen.push_back(manager->selectedPreset());
        EXPECT_EQ(presetChangedPosts, i + 1);
    }
    EXPECT_EQ(seen, (std::vector{TranscriptionPreset::Grammar, TranscriptionPreset::Email, TranscriptionPreset::Meeting,
                                 TranscriptionPreset::Raw}));
    EXPECT_EQ(changed.count(), 4);
    EXPECT_EQ(defaults.stringValue(QStringLiteral("selectedTranscriptionPreset")), QStringLiteral("raw"));
}

TEST_F(PresetManagerTest, CyclingMovesOnFromMeetingThroughTheCustomPresets)
{
    const auto manager = make();
    const CustomPreset a = preset(QStringLiteral("A")), b = preset(QStringLiteral("B"));
    manager->addCustomPreset(a);
    manager->addCustomPreset(b);
    manager->selectPreset(TranscriptionPreset::Meeting);

    // After Meeting, cycling enters the custom presets in list order while the built-in selection
    // stays Meeting underneath.
    manager->cyclePreset();
    ASSERT_TRUE(manager->selectedCustomPreset());
    EXPECT_EQ(manager->selectedCustomPreset()->id, a.id);
    EXPECT_EQ(manager->selectedPreset(), TranscriptionPreset::Meeting);
    // The meeting selection left over from cycling is not applied behind a custom preset.
    EXPECT_EQ(manager->builtInPresetToApply(), TranscriptionPreset::Raw);

    manager->cyclePreset();
    EXPECT_EQ(manager->selectedCustomPreset()->id, b.id);
    EXPECT_EQ(manager->selectedPreset(), TranscriptionPreset::Meeting);

    // Past the last custom preset, the custom selection is cleared and the built-in selection
    // wraps to Raw. That makes three steps and three posts.
    manager->cyclePreset();
    EXPECT_EQ(manager->selectedCustomPreset(), std::nullopt);
    EXPECT_EQ(manager->selectedPreset(), TranscriptionPreset::Raw);
    EXPECT_EQ(presetChangedPosts, 3);

    // With no custom preset active, the built-in preset to apply follows the selection again.
    manager->selectPreset(TranscriptionPreset::Email);
    EXPECT_EQ(manager->builtInPresetToApply(), TranscriptionPreset::Email);
}

TEST_F(PresetManagerTest, CyclingFromACustomPresetThatIsGoneChangesNothingButStillPosts)
{
    const auto manager = make();
    const CustomPreset a = preset(QStringLiteral("A"));
    manager->addCustomPreset(a);
    manager->selectCustomPreset(a);
    // Empties the list while leaving `a` selected, so cycling starts from a preset the list no
    // longer holds.
    manager->setCustomPresets({});

    manager->cyclePreset();
    EXPECT_EQ(manager->selectedCustomPreset(), a);
    EXPECT_EQ(manager->selectedPreset(), TranscriptionPreset::Raw);
    EXPECT_EQ(presetChangedPosts, 1);
}

// Selecting a listed custom preset stamps `lastUsedAt` with the clock's time on the list entry
// only. The built-in selection underneath is kept and the list emits once.
TEST_F(PresetManagerTest, SelectingACustomPresetStampsTheListCopyOnly)
{
    const auto manager = make();
    CustomPreset a = preset(QStringLiteral("A"));
    a.lastUsedAt = dateFromReferenceSeconds(5);
    manager->addCustomPreset(a);
    manager->selectPreset(TranscriptionPreset::Grammar);
    QSignalSpy listChanged(manager.get(), &PresetManager::customPresetsChanged);

    // Moves the clock forward so the stamp differs from both the preset's own 5 s and the clock's
    // start.
    clock.advance(90s);
    manager->selectCustomPreset(a);
    EXPECT_EQ(manager->selectedCustomPreset(), a);  // with its previous lastUsedAt
    EXPECT_EQ(manager->customPresets().first().lastUsedAt, clock.now());
    EXPECT_EQ(manager->selectedPreset(), TranscriptionPreset::Grammar);
    EXPECT_EQ(listChanged.count(), 1);

    // A preset that is not in the list is selected as it is; the list stays.
    const CustomPreset stranger = preset(QStringLiteral("S"));
    manager->selectCustomPreset(stranger);
    EXPECT_EQ(manager->selectedCustomPreset(), stranger);
    EXPECT_EQ(manager->customPresets().size(), 1);

    // Selecting a built-in preset clears any custom selection.
    manager->selectPreset(TranscriptionPreset::Email);
    EXPECT_EQ(manager->selectedCustomPreset(), std::nullopt);

    // The clock has not moved since the last stamp, so the restarted manager must read the same
    // `now()` value from the saved list.
    manager->selectCustomPreset(a);
    const auto restarted = make();
    EXPECT_EQ(restarted->customPresets().first().lastUsedAt, clock.now());
}

// The active custom preset is kept in the settings file by its id and is
// active again after a restart, while the preset itself is still kept.
TEST_F(PresetManagerTest, TheActiveCustomPresetIsKeptAcrossARestart)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const CustomPreset a = preset(QStringLiteral("A")), b = preset(QStringLiteral("B"));
    // Each run reads the file anew, as the application does at start.
    const auto run = [&](const std::function<void(PresetManager&)>& use) {
        platform::JsonFileUserDefaults file(dir.path(), QStringLiteral("com.tessaro.Ondral"));
        PresetManager manager(file, notifications, clock);
        use(manager);
    };
    // The first run saves both presets to the file. Every case below starts from this list.
    run([&](PresetManager& manager) {
        manager.addCustomPreset(a);
        manager.addCustomPreset(b);
    });

    // Each case selects Email, then B, applies its change, and the next run checks what was
    // restored.
    const struct {
        const char* name;
        std::function<void(PresetManager&)> change;  // after B was selected over Email, before the restart
        std::optional<QUuid> active;
    } cases[] = {
        {"selected", [](PresetManager&) {}, b.id},
        {"cycled on past the last custom preset", [](PresetManager& m) { m.cyclePreset(); }, std::nullopt},
        {"another one selected", [&](PresetManager& m) { m.selectCustomPreset(*m.customPreset(a.id)); }, a.id},
        {"a built-in one selected", [](PresetManager& m) { m.selectPreset(TranscriptionPreset::Grammar); },
         std::nullopt},
        {"selected, then deleted",
         [&](PresetManager& m) {
             m.selectCustomPreset(*m.customPreset(b.id));
             m.deleteCustomPreset(b.id);
         },
         std::nullopt},
    };
    // The cases share one file. The last case deletes B, and every earlier case dereferences
    // `customPreset(b.id)`, so that case must stay last.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run([&](PresetManager& manager) {
            manager.selectPreset(TranscriptionPreset::Email);
            manager.selectCustomPreset(*manager.customPreset(b.id));
            c.change(manager);
        });
        run([&](PresetManager& manager) {
            // A failed assertion here returns only from the lambda, so the loop goes on to the
            // next case.
            ASSERT_EQ(manager.selectedCustomPreset().has_value(), c.active.has_value());
            if (!c.active)
                return;
            // The restored selection must equal the list entry, which carries the `lastUsedAt`
            // stamp from being selected.
            EXPECT_EQ(manager.selectedCustomPreset(), manager.customPreset(*c.active));
            // What was selected underneath stays underneath and is not applied.
            EXPECT_EQ(manager.selectedPreset(), TranscriptionPreset::Email);
            EXPECT_EQ(manager.builtInPresetToApply(), TranscriptionPreset::Raw);
        });
    }
}

TEST_F(PresetManagerTest, AddingStopsAtTwentyPresetsWithoutSaving)
{
    const auto manager = make();
    for (int i = 0; i < 19; ++i)
        manager->addCustomPreset(preset(QString::number(i)));
    // Each of the twenty adds saves, so the store holds all twenty.
    manager->addCustomPreset(preset(QStringLiteral("twentieth")));
    ASSERT_EQ(manager->customPresets().size(), 20);
    EXPECT_EQ(storedPresets().size(), 20);

    // A direct write saves nothing, so a save would show in the store.
    manager->setCloudProcessingEnabled(false);
    QSignalSpy listChanged(manager.get(), &PresetManager::customPresetsChanged);
    // A 21st add is refused: the list stays at twenty, nothing is emitted, and the marker false is
    // never saved.
    manager->addCustomPreset(preset(QStringLiteral("21st")));
    EXPECT_EQ(manager->customPresets().size(), 20);
    EXPECT_EQ(listChanged.count(), 0);
    EXPECT_EQ(storedPresets().size(), 20);
    EXPECT_TRUE(defaults.boolValue(QStringLiteral("cloudProcessingEnabled")));
}

TEST_F(PresetManagerTest, UpdateReplacesByIdAndTheActivePresetWithIt)
{
    const auto manager = make();
    const CustomPreset a = preset(QStringLiteral("A")), b = preset(QStringLiteral("B"));
    manager->addCustomPreset(a);
    manager->addCustomPreset(b);
    manager->selectCustomPreset(a);
    QSignalSpy listChanged(manager.get(), &PresetManager::customPresetsChanged);
    QSignalSpy selectionChanged(manager.get(), &PresetManager::selectedCustomPresetChanged);

    // Another preset's update leaves the active one as it is.
    CustomPreset otherRenamed = b;
    otherRenamed.name = QStringLiteral("B2");
    manager->updateCustomPreset(otherRenamed);
    EXPECT_EQ(manager->selectedCustomPreset(), a);
    EXPECT_EQ(selectionChanged.count(), 0);

    // The active preset's update is what the menu and the toast show from then on.
    CustomPreset renamed = manager->customPresets().first();
    renamed.name = QStringLiteral("Renamed");
    manager->updateCustomPreset(renamed);
    EXPECT_EQ(manager->customPresets(), (CustomPresets{renamed, otherRenamed}));
    EXPECT_EQ(manager->selectedCustomPreset(), renamed);
    EXPECT_EQ(selectionChanged.count(), 1);
    EXPECT_EQ(storedPresets().first()[QStringLiteral("name")], QStringLiteral("Renamed"));
    EXPECT_EQ(manager->customPreset(b.id), otherRenamed);
    EXPECT_EQ(manager->customPreset(QUuid::createUuid()), std::nullopt);

    // The same value again still notifies: the operation ran.
    manager->updateCustomPreset(renamed);
    // Three list changes are counted: B's update, the active preset's rename and the repeated
    // rename.
    EXPECT_EQ(listChanged.count(), 3);

    // An unknown id changes and saves nothing.
    manager->setCloudProcessingEnabled(false);
    manager->updateCustomPreset(preset(QStringLiteral("unknown")));
    EXPECT_EQ(listChanged.count(), 3);
    EXPECT_TRUE(defaults.boolValue(QStringLiteral("cloudProcessingEnabled")));
}

// Deleting removes every entry with that id, clears a matching selection and saves.
TEST_F(PresetManagerTest, DeleteRemovesEveryCopyAndTheSelectionAndAlwaysSaves)
{
    const auto manager = make();
    const CustomPreset a = preset(QStringLiteral("A")), b = preset(QStringLiteral("B"));
    manager->addCustomPreset(a);
    manager->addCustomPreset(b);
    manager->addCustomPreset(a);
    manager->selectCustomPreset(a);

    manager->deleteCustomPreset(a.id);
    EXPECT_EQ(manager->customPresets(), CustomPresets{b});
    EXPECT_EQ(manager->selectedCustomPreset(), std::nullopt);
    EXPECT_EQ(storedPresets().size(), 1);

    QSignalSpy listChanged(manager.get(), &PresetManager::customPresetsChanged);
    manager->setCloudProcessingEnabled(false);
    // An unknown id still emits and saves, so the marker false reaches the store.
    manager->deleteCustomPreset(QUuid::createUuid());
    EXPECT_EQ(listChanged.count(), 1);
    EXPECT_FALSE(defaults.boolValue(QStringLiteral("cloudProcessingEnabled")));
}

// Property setters emit only when the value changes, and unlike the operations above they never
// write to the store.
TEST_F(PresetManagerTest, PropertyWritesNotifyOnlyOnChangeAndSaveNothing)
{
    const auto manager = make();
    QSignalSpy selected(manager.get(), &PresetManager::selectedPresetChanged);
    QSignalSpy cloud(manager.get(), &PresetManager::cloudProcessingEnabledChanged);
    manager->setSelectedPreset(TranscriptionPreset::Raw);
    manager->setCloudProcessingEnabled(true);
    EXPECT_EQ(selected.count(), 0);
    EXPECT_EQ(cloud.count(), 0);
    manager->setSelectedPreset(TranscriptionPreset::Email);
    EXPECT_EQ(selected.count(), 1);
    EXPECT_TRUE(defaults.storedKeys().isEmpty());
}

TEST_F(PresetManagerTest, AnUnreadablePresetCostsOnlyItselfAndTheStoredListIsKeptBeforeTheFirstSave)
{
    const CustomPreset a = preset(QStringLiteral("A")), b = preset(QStringLiteral("B"));
    QByteArray broken = preset(QStringLiteral("broken")).toJson();
    // Removes a field from the serialized preset so that entry can no longer be read. The pattern
    // relies on `toJson()` writing that field after a comma with the value true.
    broken.replace(R"(,"isCloudProcessingRequired":true)", "");
    const QByteArray original = "[" + a.toJson() + "," + broken + "," + b.toJson() + "]";
    defaults.setObject(QStringLiteral("customPresets"), original);

    const auto manager = make();
    // The broken entry is dropped while the others keep their order.
    EXPECT_EQ(manager->customPresets(), (CustomPresets{a, b}));
    EXPECT_EQ(stored(PresetManager::customPresetsKey), original);  // loading writes nothing

    manager->selectPreset(TranscriptionPreset::Grammar);
    // The first save keeps the original stored bytes aside under the `.unreadable` key before
    // writing the readable list of two.
    EXPECT_EQ(defaults.dataValue(QStringLiteral("customPresets.unreadable")), original);
    EXPECT_EQ(storedPresets().size(), 2);

    // Later saves leave the kept copy alone.
    manager->deleteCustomPreset(a.id);
    EXPECT_EQ(defaults.dataValue(QStringLiteral("customPresets.unreadable")), original);
}

TEST_F(PresetManagerTest, StoredDataThatCannotBeReadAtAllIsKeptAside)
{
    // Each row is unreadable in a different way: truncated JSON, an object instead of an array,
    // and a string where bytes are expected.
    const std::vector<std::pair<const char*, QVariant>> table{
        {"damaged JSON", QByteArray(R"([{"id":)")},
        {"an object", QByteArray(R"({"id":"x"})")},
        {"a value of another kind", QStringLiteral("[]")},
    };
    for (const auto& [label, value] : table) {
        SCOPED_TRACE(label);
        platform::InMemoryUserDefaults store;
        store.setObject(QStringLiteral("customPresets"), value);
        store.setObject(QStringLiteral("dismissedSuggestions"), value);
        PresetManager manager(store, notifications, clock);
        EXPECT_TRUE(manager.customPresets().isEmpty());
        // Cycling saves. Both keys' original values, with their original types, must be kept
        // aside, and the custom presets are rewritten as an empty JSON array.
        manager.cyclePreset();
        EXPECT_EQ(store.storedObject(QStringLiteral("customPresets.unreadable")), value);
        EXPECT_EQ(store.storedObject(QStringLiteral("dismissedSuggestions.unreadable")), value);
        EXPECT_EQ(store.dataValue(QStringLiteral("customPresets")), QByteArray("[]"));
    }

    // Empty data is no list at all, and nothing is kept for it.
    platform::InMemoryUserDefaults store;
    store.setObject(QStringLiteral("customPresets"), QByteArray(""));
    PresetManager manager(store, notifications, clock);
    manager.cyclePreset();
    // No `.unreadable` key is written for empty data.
    EXPECT_FALSE(store.storedObject(QStringLiteral("customPresets.unreadable")).isValid());
}

}  // namespace
