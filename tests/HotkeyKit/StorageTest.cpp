/*
 * Tests hotkey persistence: the texts of HotkeyStorageError, an in-memory store, two stores kept
 * in user defaults (one holding JSON data, one holding the symbol text of a combination) and
 * PersistentHotkeyManager, which records actions, registers them through a HotkeyManager and saves
 * them to a shared storage. Stores are addressed by short keys. The defaults-backed stores put
 * their prefix in front of each key and take it off again in loadAll. The manager tests run on a
 * fake service with a manual clock and scheduler, so registering and restoring need no display.
 */
#include "HotkeyKit/PersistentHotkeyManager.h"

#include "platform/InMemoryUserDefaults.h"
#include "platform/fake/FakeHotKeyService.h"
#include "platform/fake/ManualScheduler.h"

#include <gtest/gtest.h>

#include "support/Thrown.h"

using namespace HotkeyKit;
using ondral::platform::InMemoryUserDefaults;
using ondral::platform::fake::FakeHotKeyService;
using ondral::platform::fake::ManualClock;
using ondral::platform::fake::ManualScheduler;

namespace {

// As JSON this is key 15 with modifiers 9 and a tap behaviour, as EntriesAreThePrefixedJsonData
// shows.
const Hotkey kToggle(KeyCode::R, ModifierSet::commandShift);
const Hotkey kCmdK(KeyCode::K, ModifierSet::command);

// Kinds made with a key end their text with that key. FailedToClear and InvalidData take no key,
// and what() gives the same text as errorDescription.
TEST(HotkeyStorageError, Texts)
{
    using K = HotkeyStorageError::Kind;
    EXPECT_EQ(HotkeyStorageError(K::FailedToSave, "a").errorDescription(), QStringLiteral("Failed to save hotkey for key: a"));
    EXPECT_EQ(HotkeyStorageError(K::FailedToLoad, "a").errorDescription(), QStringLiteral("Failed to load hotkey for key: a"));
    EXPECT_EQ(HotkeyStorageError(K::FailedToRemove, "a").errorDescription(), QStringLiteral("Failed to remove hotkey for key: a"));
    EXPECT_EQ(HotkeyStorageError(K::KeyNotFound, "a").errorDescription(), QStringLiteral("Hotkey not found for key: a"));
    EXPECT_EQ(HotkeyStorageError(K::FailedToClear).errorDescription(), QStringLiteral("Failed to clear all shortcuts"));
    EXPECT_STREQ(HotkeyStorageError(K::InvalidData).what(), "Invalid hotkey data");
}

// A second save under one key replaces the first. loadAll hands back a copy, so the snapshot still
// has one entry after "b" is saved. Removing a key that was never saved neither throws nor changes
// anything.
TEST(InMemoryHotkeyStorage, KeepsTheLastSaveAndHandsOutCopies)
{
    InMemoryHotkeyStorage storage;
    storage.save(kCmdK, "a");
    storage.save(kToggle, "a");
    EXPECT_EQ(storage.load("a"), kToggle);
    const auto snapshot = storage.loadAll();
    storage.save(kCmdK, "b");
    EXPECT_EQ(snapshot.size(), 1u);
    storage.remove("a");
    storage.remove("nothing");
    EXPECT_EQ(storage.load("a"), std::nullopt);
    storage.clearAll();
    EXPECT_TRUE(storage.loadAll().empty());
}

TEST(UserDefaultsHotkeyStorage, AnEmptyPrefixIsRefused)
{
    InMemoryUserDefaults defaults;
    // An empty prefix is refused with std::invalid_argument by both defaults stores and by a
    // PersistentHotkeyManager built on defaults.
    EXPECT_THROW(UserDefaultsHotkeyStorage(defaults, QString()), std::invalid_argument);
    EXPECT_THROW(StringBasedUserDefaultsHotkeyStorage(defaults, QString()), std::invalid_argument);
    EXPECT_THROW(PersistentHotkeyManager(defaults, QString(), nullptr), std::invalid_argument);
}

TEST(UserDefaultsHotkeyStorage, EntriesAreThePrefixedJsonData)
{
    InMemoryUserDefaults defaults;
    UserDefaultsHotkeyStorage storage(defaults, "hotkey.");
    storage.save(kCmdK, "toggle");
    storage.save(kToggle, "toggle");
    // The stored object is the JSON text as bytes under prefix plus key, and the second save has
    // replaced the first.
    EXPECT_EQ(defaults.storedObject("hotkey.toggle").toByteArray(),
              QByteArray(R"({"key":15,"modifiers":9,"behavior":{"tap":{}}})"));

    const Hotkey repeat(KeyCode::UpArrow, ModifierSet::option, HotkeyBehavior::repeat(0.25));
    storage.save(repeat, "step");
    EXPECT_EQ(storage.load("step")->behavior, HotkeyBehavior::repeat(0.25));
    EXPECT_EQ(storage.load("missing"), std::nullopt);

    // An entry named exactly like the prefix has the empty key; other values
    // under the prefix are passed over, and one of another owner stays.
    defaults.setObject("hotkey.", kCmdK.toJsonText());
    defaults.setObject("hotkey.note", QStringLiteral("text"));
    defaults.setObject("hotkey.count", 3);
    defaults.setObject("other", kCmdK.toJsonText());
    const auto all = storage.loadAll();
    // The three entries are the empty key, "toggle" and "step".
    EXPECT_EQ(all.size(), 3u);
    EXPECT_EQ(all.at(""), kCmdK);
    EXPECT_EQ(all.at("toggle"), kToggle);
    EXPECT_EQ(all.at("step").behavior, HotkeyBehavior::repeat(0.25));

    storage.remove("step");
    storage.remove("step");
    storage.clearAll();
    // Removing a key twice is harmless, and clearAll deletes only entries under its own prefix.
    EXPECT_EQ(defaults.storedKeys(), QStringList{"other"});
}

TEST(UserDefaultsHotkeyStorage, UnreadableDataFailsWithTheShortKey)
{
    InMemoryUserDefaults defaults;
    UserDefaultsHotkeyStorage storage(defaults, "hk.");
    storage.save(kCmdK, "good");
    // Well-formed JSON that still does not load as a hotkey.
    defaults.setObject("hk.bad", QByteArray(R"({"key":10,"modifiers":1,"behavior":{"tap":{}}})"));
    // loadAll throws on one bad entry instead of skipping it. The error carries the key without
    // the prefix ("bad", not "hk.bad").
    const auto loadAll = thrown<HotkeyStorageError>([&] { storage.loadAll(); });
    EXPECT_EQ(loadAll.kind(), HotkeyStorageError::Kind::FailedToLoad);
    EXPECT_EQ(loadAll.key(), QStringLiteral("bad"));
    EXPECT_EQ(thrown<HotkeyStorageError>([&] { storage.load("bad"); }).errorDescription(),
              QStringLiteral("Failed to load hotkey for key: bad"));
}

// Entries are matched by the start of their name. A store with prefix "hk." therefore lists
// "hk.app.x" as "app.x", and its clearAll also empties the longer prefix.
TEST(UserDefaultsHotkeyStorage, AShorterPrefixSeesTheEntriesOfALongerOne)
{
    InMemoryUserDefaults defaults;
    UserDefaultsHotkeyStorage app(defaults, "hk.app.");
    UserDefaultsHotkeyStorage all(defaults, "hk.");
    app.save(kCmdK, "x");
    // Registered defaults are among the entries the store can see.
    defaults.registerDefaults({{"hk.preset", kToggle.toJsonText()}});
    const auto loaded = all.loadAll();
    EXPECT_EQ(loaded.at("app.x"), kCmdK);
    EXPECT_EQ(loaded.at("preset"), kToggle);
    all.clearAll();
    EXPECT_TRUE(app.loadAll().empty());
}

// Only the symbol text is kept and the behaviour is not, so a hold-and-release hotkey loads back
// as a plain tap.
TEST(StringBasedUserDefaultsHotkeyStorage, KeepsTheSymbolTextAndReadsBackTaps)
{
    InMemoryUserDefaults defaults;
    StringBasedUserDefaultsHotkeyStorage storage(defaults, "text.");
    storage.save(Hotkey(KeyCode::R, ModifierSet::commandShift, HotkeyBehavior::holdAndRelease()), "ptt");
    EXPECT_EQ(defaults.stringValue("text.ptt"), QStringLiteral("⇧⌘ R"));
    const std::optional<Hotkey> loaded = storage.load("ptt");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, kToggle);
    EXPECT_EQ(loaded->behavior, HotkeyBehavior::tap());

    // The function modifier's letters are no modifier to the parser.
    storage.save(Hotkey(KeyCode::R, ModifierSet::command | ModifierSet::function), "fn");
    // Text the parser cannot read loads as nullopt rather than throwing.
    EXPECT_EQ(storage.load("fn"), std::nullopt);
    storage.save(Hotkey(KeyCode::PageUp, ModifierSet::command), "page");
    defaults.setObject("text.blank", QStringLiteral("  \n"));
    defaults.setObject("text.junk", QStringLiteral("Cmd R"));
    defaults.setObject("text.data", QByteArray("⌘K"));
    const auto all = storage.loadAll();
    // Blank text, unparsable text, byte data and the unreadable "fn" entry are all passed over,
    // leaving two of the six entries.
    EXPECT_EQ(all.size(), 2u);
    EXPECT_EQ(all.at("page"), Hotkey(KeyCode::PageUp, ModifierSet::command));
    storage.clearAll();
    EXPECT_TRUE(defaults.storedKeys().isEmpty());
}

// Members start in declaration order: the clock before the scheduler, and the service before the
// manager that uses them. The storage pointer is shared with the persistent manager, so tests can
// inspect what it saved.
class PersistentHotkeyManagerTest : public ::testing::Test {
protected:
    std::shared_ptr<InMemoryHotkeyStorage> storage = std::make_shared<InMemoryHotkeyStorage>();
    ManualClock clock;
    ManualScheduler scheduler{clock};
    FakeHotKeyService service;
    HotkeyManager manager{service, scheduler, clock, [](const QString&) {}};
    PersistentHotkeyManager persistent{storage, &manager};
};

TEST_F(PersistentHotkeyManagerTest, ShortcutStrings)
{
    // A string that does not parse fails before anything is recorded, saved or registered. The
    // message nests each layer's error text.
    const auto unreadable = thrown<HotkeyError>([&] { persistent.registerShortcutString("a", QStringLiteral("xyz"), [] {}); });
    EXPECT_EQ(unreadable.errorDescription(), QStringLiteral("Invalid hotkey: Invalid combination: Invalid hotkey string: xyz"));
    EXPECT_TRUE(persistent.registeredIdentifiers().isEmpty());
    EXPECT_TRUE(storage->loadAll().empty());
    EXPECT_TRUE(manager.registeredHotkeys().empty());

    persistent.registerShortcutString("a", QStringLiteral("Shift+Cmd+R"), [] {});
    EXPECT_EQ(storage->load("a")->behavior, HotkeyBehavior::tap());
    EXPECT_EQ(manager.hotkey("a"), kToggle);
}

TEST_F(PersistentHotkeyManagerTest, ARefusedRegistrationKeepsTheActionAndSavesNothing)
{
    // The fake service refuses this combination, yet the action stays recorded under "a" while
    // nothing is saved.
    EXPECT_THROW(persistent.registerHotkey("a", Hotkey(KeyCode::Space, ModifierSet::command), [] {}), HotkeyError);
    EXPECT_EQ(persistent.registeredIdentifiers(), QStringList{"a"});
    EXPECT_EQ(storage->load("a"), std::nullopt);
}

TEST_F(PersistentHotkeyManagerTest, UpdateMovesARegistrationOfThisObject)
{
    manager.registerHotkey("elsewhere", kCmdK, [] {});
    // updateHotkey only moves identifiers this object recorded. One registered straight on the
    // manager counts as not registered.
    EXPECT_EQ(thrown<HotkeyError>([&] { persistent.updateHotkey("elsewhere", kToggle); }).kind(),
              HotkeyError::Kind::HotkeyNotRegistered);

    int runs = 0;
    persistent.registerHotkey("a", kToggle, [&] { ++runs; });
    const Hotkey moved(KeyCode::J, ModifierSet::command);
    persistent.updateHotkey("a", moved);
    EXPECT_EQ(manager.hotkey("a"), moved);
    EXPECT_EQ(storage->load("a"), moved);
    service.press(moved.key.rawValue(), 1);
    // The press reaches the action through a posted event, so posted events are sent before
    // counting runs.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(runs, 1);

    // A refused move leaves the identifier unregistered, with the new hot key recorded.
    EXPECT_THROW(persistent.updateHotkey("a", kCmdK), HotkeyError);
    EXPECT_EQ(manager.hotkey("a"), std::nullopt);
    EXPECT_EQ(persistent.hotkey("a"), kCmdK);
}

TEST_F(PersistentHotkeyManagerTest, RestoreRegistersStoredHotkeysOfKnownActionsAsTaps)
{
    // Nothing is recorded yet, so nothing is restored.
    persistent.restoreHotkeys();
    EXPECT_TRUE(manager.registeredHotkeys().empty());

    int runs = 0;
    persistent.registerHotkey("ptt", kToggle, [&] { ++runs; });
    manager.unregisterAll();
    storage->save(Hotkey(KeyCode::J, ModifierSet::command, HotkeyBehavior::holdAndRelease()), "ptt");
    storage->save(kCmdK, "unknown");
    // "unknown" has no recorded action and is skipped. The stored hold-and-release entry for "ptt"
    // is registered as a tap.
    persistent.restoreHotkeys();
    EXPECT_EQ(manager.registeredHotkeys(), std::vector<Hotkey>{Hotkey(KeyCode::J, ModifierSet::command)});
    const std::optional<HotkeyRegistration> restored = manager.registry().registration(HotkeyIdentifier("ptt"));
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->action.kind, HotkeyAction::Kind::Tap);
    EXPECT_EQ(restored->metadata.registeredAt, clock.now()) << "stamped by the manager's clock";
    EXPECT_EQ(persistent.hotkey("ptt"), kToggle) << "the recorded hot key, not the stored one";
}

TEST_F(PersistentHotkeyManagerTest, UnregisteringForgetsAndRemoves)
{
    persistent.registerHotkey("a", kToggle, [] {});
    persistent.registerHotkey("b", kCmdK, [] {});
    // Unregistering drops the recorded action, the stored entry and the manager's registration
    // together.
    persistent.unregister("a");
    EXPECT_EQ(persistent.registeredIdentifiers(), QStringList{"b"});
    EXPECT_EQ(storage->load("a"), std::nullopt);
    EXPECT_FALSE(manager.isRegistered(kToggle));

    manager.registerHotkey("other", Hotkey(KeyCode::J, ModifierSet::command), [] {});
    // unregisterAll clears the whole manager, including "other", which was never registered
    // through this object.
    persistent.unregisterAll();
    EXPECT_TRUE(manager.registeredHotkeys().empty()) << "every registration of the manager goes";
    EXPECT_TRUE(persistent.registeredIdentifiers().isEmpty());
    EXPECT_TRUE(storage->loadAll().empty());
}

}  // namespace
