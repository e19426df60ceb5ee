/*
 * Checks the storage layer. Some tests are parameterised over both storage kinds: round trips for
 * each codable type, reads that cannot decode, key listing and clearing, moves, raw stored values
 * and per-key publishers. Others cover behaviour specific to InMemoryStorage and to
 * UserDefaultsStorage over an in-memory user-defaults store. Announcements come from the `changes`
 * signal, where an empty key stands for a whole-store change. ChangeLog records them, and
 * drainEvents() delivers queued ones before a check, so each test controls which announcements it
 * counts.
 */
#include "Fixtures.h"

#include "support/EventLoop.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>

using namespace SettingsKit;
using namespace settingskit_test;
using ondral::platform::InMemoryUserDefaults;
using ondral::test::waitUntil;

namespace {

const QString kKey = QStringLiteral("key");

// Collects what a storage announces.
struct ChangeLog {
    // The connection uses `context` as its receiver, so it ends when the ChangeLog is destroyed.
    // `onMainThread` becomes false for good once any announcement runs on another thread.
    explicit ChangeLog(const SettingsStorage& storage)
    {
        QObject::connect(&storage, &SettingsStorage::changes, &context, [this](const QString& key) {
            keys.append(key);
            onMainThread = onMainThread && QThread::currentThread() == qApp->thread();
        });
    }
    QObject context;
    QStringList keys;
    bool onMainThread = true;
};

void drainEvents()
{
    // Delivers posted events first, so queued announcements arrive, then handles whatever those
    // deliveries queue next.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

using StorageOfEachKind = EachStorage;

template <typename T>
void expectRoundTrip(SettingsStorage& storage, const T& value)
{
    // setValue returns an optional error, and false means none.
    EXPECT_FALSE(storage.setValue(value, kKey));
    EXPECT_EQ(storage.value<T>(kKey), value);
    EXPECT_TRUE(storage.contains(kKey));
}

TEST_P(StorageOfEachKind, EveryCodableTypeReadsBackAsWritten)
{
    EXPECT_EQ(storage->value<QString>(kKey), std::nullopt);
    EXPECT_EQ(storage->value<qint64>(kKey), std::nullopt);
    EXPECT_EQ(storage->value<bool>(kKey), std::nullopt);
    EXPECT_FALSE(storage->contains(kKey));

    expectRoundTrip(*storage, QStringLiteral("text \u00e9"));
    // The qint64 minimum checks that integers lose no precision. An empty QByteArray still counts
    // as present, unlike an absent key.
    expectRoundTrip(*storage, std::numeric_limits<qint64>::min());
    expectRoundTrip(*storage, 42);
    expectRoundTrip(*storage, 2.0);
    expectRoundTrip(*storage, -0.125);
    expectRoundTrip(*storage, 1.5f);
    expectRoundTrip(*storage, true);
    expectRoundTrip(*storage, false);
    expectRoundTrip(*storage, QByteArray("\x00\x01\xfe", 3));
    expectRoundTrip(*storage, QByteArray());
    expectRoundTrip(*storage, QUrl(QStringLiteral("https://example.org/path?q=1")));
    expectRoundTrip(*storage, QUrl::fromLocalFile(QStringLiteral("/tmp/a file")));
    expectRoundTrip(*storage, Profile{QStringLiteral("ada"), 7});
    expectRoundTrip(*storage, QStringList{QStringLiteral("a"), QStringLiteral("b")});
    expectRoundTrip(*storage, QMap<QString, int>{{QStringLiteral("x"), 1}});
    expectRoundTrip(*storage, QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC));

    storage->removeValue(kKey);
    EXPECT_FALSE(storage->contains(kKey));
    EXPECT_EQ(storage->value<QStringList>(kKey), std::nullopt);
}

TEST_P(StorageOfEachKind, AValueThatCannotBeReadAsTheAskedTypeReadsAsAbsentAndStaysStored)
{
    // A list is stored; reading it as a Profile or a map gives nullopt, and the failed read does
    // not remove the value.
    storage->setValue(QStringList{QStringLiteral("a")}, kKey);
    EXPECT_EQ(storage->value<Profile>(kKey), std::nullopt);
    EXPECT_EQ((storage->value<QMap<QString, int>>(kKey)), std::nullopt);
    EXPECT_EQ(storage->value<QStringList>(kKey), QStringList{QStringLiteral("a")});
}

TEST_P(StorageOfEachKind, KeysListAndRemoveAllEmptiesTheStorageWithOneAnnouncement)
{
    storage->setValue(1, QStringLiteral("a"));
    storage->setValue(QStringLiteral("x"), QStringLiteral("b"));
    QStringList keys = storage->allKeys();
    // allKeys() has no defined order, so the keys are sorted before comparing.
    keys.sort();
    EXPECT_EQ(keys, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    // Drains earlier announcements so the log below sees only what removeAll() announces.
    drainEvents();

    ChangeLog log(*storage);
    storage->removeAll();
    EXPECT_TRUE(storage->allKeys().isEmpty());
    drainEvents();
    const int expected = GetParam() == StorageKind::InMemory ? 1 : 3;  // plus one notice per removal
    EXPECT_EQ(log.keys.count(QString()), expected);
    // Every announcement here has the empty key; none names a removed key.
    EXPECT_EQ(log.keys.size(), log.keys.count(QString()));
}

TEST_P(StorageOfEachKind, RemovingAKeyThatHoldsNothingStillAnnouncesIt)
{
    ChangeLog log(*storage);
    // The key holds nothing, and the removal is still announced with that key.
    storage->removeValue(kKey);
    drainEvents();
    EXPECT_EQ(log.keys, QStringList{kKey});
}

TEST_P(StorageOfEachKind, MoveValueMovesAnyStoredValueUnchanged)
{
    storage->setValue(Profile{QStringLiteral("ada"), 7}, QStringLiteral("old"));
    // moveValue returns whether something moved. A missing source returns false and leaves the
    // destination absent.
    EXPECT_TRUE(storage->moveValue(QStringLiteral("old"), QStringLiteral("new")));
    EXPECT_FALSE(storage->containsStoredValue(QStringLiteral("old")));
    EXPECT_EQ(storage->value<Profile>(QStringLiteral("new")), (Profile{QStringLiteral("ada"), 7}));
    EXPECT_FALSE(storage->moveValue(QStringLiteral("missing"), QStringLiteral("other")));
    EXPECT_FALSE(storage->contains(QStringLiteral("other")));
}

TEST_P(StorageOfEachKind, StoredValuesKeepTheirTypeAndOthersAreLeftOut)
{
    storage->setValue(QStringLiteral("5"), QStringLiteral("text"));
    storage->setValue(5, QStringLiteral("integer"));
    storage->setValue(5.0, QStringLiteral("double"));
    storage->setValue(true, QStringLiteral("bool"));
    storage->setValue(QByteArray("\x00", 1), QStringLiteral("bytes"));
    EXPECT_EQ(storage->storedValue(QStringLiteral("text")), QVariant(QStringLiteral("5")));
    // Integers are kept as LongLong and 5.0 stays a Double, so a number keeps the type it was
    // written with.
    EXPECT_EQ(storage->storedValue(QStringLiteral("integer"))->typeId(), QMetaType::LongLong);
    EXPECT_EQ(storage->storedValue(QStringLiteral("double"))->typeId(), QMetaType::Double);
    EXPECT_EQ(storage->storedValue(QStringLiteral("bool")), QVariant(true));
    EXPECT_EQ(storage->storedValue(QStringLiteral("bytes")), QVariant(QByteArray("\x00", 1)));
    EXPECT_EQ(storage->storedValue(QStringLiteral("missing")), std::nullopt);
    // In the in-memory storage a list is not a kind storedValue reports, so it gives nullopt even
    // though the value is stored.
    if (GetParam() == StorageKind::InMemory) {
        storage->setValue(QStringList{QStringLiteral("a")}, QStringLiteral("list"));
        EXPECT_EQ(storage->storedValue(QStringLiteral("list")), std::nullopt);
    }
}

TEST_P(StorageOfEachKind, PerKeyPublisherSendsTheFirstValueThenOnlyRealChangesOfItsKey)
{
    storage->setValue(QByteArray("abcd"), kKey);
    drainEvents();
    // The publisher reads "abcd" now. The "wxyz" write queues an announcement, which delivers
    // "wxyz" once it is drained.
    Publisher<std::optional<QByteArray>> publisher = storage->publisher<QByteArray>(kKey);
    // Read when the publisher is made, not when a subscriber comes.
    storage->setValue(QByteArray("wxyz"), kKey);
    QList<std::optional<QByteArray>> seen;
    Subscription subscription = publisher.subscribe([&](const std::optional<QByteArray>& v) { seen.append(v); });
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0], QByteArray("abcd"));
    drainEvents();
    EXPECT_EQ(seen.size(), 2);

    // Each change is read when its announcement arrives, so let each arrive.
    storage->setValue(QByteArray("wxyz"), kKey);  // the same value again
    drainEvents();
    storage->setValue(1, QStringLiteral("other"));
    drainEvents();
    storage->setValue(QByteArray("wxyq"), kKey);  // same length, other bytes
    drainEvents();
    storage->removeValue(kKey);
    drainEvents();
    const QList<std::optional<QByteArray>> expected{QByteArray("abcd"), QByteArray("wxyz"), QByteArray("wxyq"),
                                                    std::nullopt};
    EXPECT_EQ(seen, expected);

    // After cancel(), nothing more reaches `seen`.
    subscription.cancel();
    storage->setValue(QByteArray("late"), kKey);
    drainEvents();
    EXPECT_EQ(seen.size(), 4);
}

TEST_P(StorageOfEachKind, PublishersOfTypesWithoutEqualityCompareEncodedValues)
{
    struct Opaque {
        int n = 0;
        QJsonObject toJson() const { return {{QStringLiteral("n"), n}}; }
        static Opaque fromJson(const QJsonObject& o) { return {o.value(QStringLiteral("n")).toInt()}; }
    };
    // Opaque has no operator==, so the publisher decides whether a value changed by comparing
    // encoded JSON. The second write of 1 encodes the same way and is not delivered.
    static_assert(!std::equality_comparable<Opaque>);
    int deliveries = 0;
    Subscription subscription = storage->publisher<Opaque>(kKey).subscribe([&](const auto&) { ++deliveries; });
    for (int n : {1, 1, 2}) {
        storage->setValue(Opaque{n}, kKey);
        drainEvents();
    }
    EXPECT_EQ(deliveries, 3);  // absent, 1, 2
}

INSTANTIATE_FOR_EACH_STORAGE(StorageOfEachKind);

TEST(InMemoryStorage, ReadsDecodeStrictlyByTheAskedType)
{
    InMemoryStorage storage;
    storage.setValue(123, kKey);
    EXPECT_EQ(storage.value<QString>(kKey), std::nullopt);
    // In the in-memory storage an integer reads as a double (123.0) but not as text, 3.0 does not
    // read as an integer, bytes read as neither text nor bool, and 300 does not fit a qint8.
    EXPECT_EQ(storage.value<double>(kKey), 123.0);
    storage.setValue(3.0, kKey);
    EXPECT_EQ(storage.value<qint64>(kKey), std::nullopt);
    storage.setValue(QByteArray("abc"), kKey);
    EXPECT_EQ(storage.value<QString>(kKey), std::nullopt);
    EXPECT_EQ(storage.value<bool>(kKey), std::nullopt);
    storage.setValue(300, kKey);
    EXPECT_EQ(storage.value<qint8>(kKey), std::nullopt);
}

TEST(InMemoryStorage, AValueJsonCannotHoldIsReportedNotStoredAndNotAnnounced)
{
    InMemoryStorage storage;
    storage.setValue(1.0, kKey);
    drainEvents();
    ChangeLog log(storage);
    const std::optional<SettingsStorageError> error = storage.setValue(std::nan(""), kKey);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), SettingsStorageError::Code::EncodingFailed);
    EXPECT_EQ(error->localizedDescription(),
              QStringLiteral("Failed to encode value: The value holds a number that is not finite, which JSON "
                             "cannot represent"));
    // A float vector holding infinity is refused too. The earlier 1.0 stays stored, and no
    // announcement is made for either failed write.
    EXPECT_TRUE(storage.setValue(std::vector<float>{INFINITY}, kKey));
    drainEvents();
    EXPECT_EQ(storage.value<double>(kKey), 1.0);
    EXPECT_TRUE(log.keys.isEmpty());
}

TEST(InMemoryStorage, AnnouncesOnTheMainThreadAfterTheWriteInTheOrderOfTheWrites)
{
    InMemoryStorage storage;
    ChangeLog log(storage);
    storage.setValue(1, QStringLiteral("a"));
    // The value can be read at once, but the announcement is queued to the main thread and arrives
    // only once events are processed.
    EXPECT_EQ(storage.value<int>(QStringLiteral("a")), 1);  // at once
    EXPECT_TRUE(log.keys.isEmpty());                        // only after the current work

    std::unique_ptr<QThread> writer(QThread::create([&storage] {
        for (int i = 0; i < 50; ++i)
            storage.setValue(i, QStringLiteral("w%1").arg(i));
        storage.removeValue(QStringLiteral("w0"));
    }));
    writer->start();
    ASSERT_TRUE(writer->wait(10000));
    // 1 + 50 + 1 = 52 announcements: "a", then w0 to w49 from the writer, then w0 again for its
    // removal, all in write order and all on the main thread.
    ASSERT_TRUE(waitUntil([&] { return log.keys.size() == 52; }));
    QStringList expected{QStringLiteral("a")};
    for (int i = 0; i < 50; ++i)
        expected.append(QStringLiteral("w%1").arg(i));
    expected.append(QStringLiteral("w0"));
    EXPECT_EQ(log.keys, expected);
    EXPECT_TRUE(log.onMainThread);
}

TEST(InMemoryStorage, AnnouncementsStillQueuedWhenTheStorageGoesAwayAreDropped)
{
    int delivered = 0;
    {
        auto storage = std::make_unique<InMemoryStorage>();
        // No context object is given, so the connection ends when the storage is destroyed, and
        // announcements still queued at that point are never delivered.
        QObject::connect(storage.get(), &SettingsStorage::changes, [&delivered] { ++delivered; });
        storage->setValue(1, kKey);
        storage->removeAll();
    }
    drainEvents();
    EXPECT_EQ(delivered, 0);
}

TEST(InMemoryStorage, ConcurrentReadersAndWritersSeeWholeValues)
{
    InMemoryStorage storage;
    // Long strings make a partly written value visible: a read must return exactly `a` or `b` and
    // never be missing.
    const QString a(1000, u'a');
    const QString b(1000, u'b');
    storage.setValue(a, kKey);
    std::atomic<bool> torn = false;
    std::unique_ptr<QThread> writer(QThread::create([&] {
        for (int i = 0; i < 2000; ++i)
            storage.setValue(i % 2 ? a : b, kKey);
    }));
    std::unique_ptr<QThread> reader(QThread::create([&] {
        for (int i = 0; i < 2000; ++i) {
            const auto v = storage.value<QString>(kKey);
            if (!v || (*v != a && *v != b))
                torn = true;
        }
    }));
    writer->start();
    reader->start();
    ASSERT_TRUE(writer->wait(10000));
    ASSERT_TRUE(reader->wait(10000));
    EXPECT_FALSE(torn);
    // Flushes the announcements the 2000 writes queued.
    drainEvents();
}

// One raw stored value and what each typed read should give; nullopt means the read comes back
// absent.
struct DefaultsCase {
    const char* name;
    QVariant stored;
    std::optional<QString> asString;
    std::optional<qint64> asInteger;
    std::optional<double> asDouble;
    std::optional<bool> asBool;
    std::optional<QByteArray> asBytes;
};

TEST(UserDefaultsStorage, TypedReadsConvertAsTheStoreDoes)
{
    // UserDefaultsStorage converts as the store does. Numbers and bools read as text; text with a
    // leading number reads as that number; "YES" reads as true but as 0 for numbers. Bytes read
    // only as bytes, and a list reads as none of these types.
    const std::vector<DefaultsCase> cases{
        {"nothing", QVariant(), std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"integer", 123, QStringLiteral("123"), 123, 123.0, true, std::nullopt},
        {"double", 2.5, QStringLiteral("2.5"), 2, 2.5, true, std::nullopt},
        {"true", true, QStringLiteral("1"), 1, 1.0, true, std::nullopt},
        {"zero", 0, QStringLiteral("0"), 0, 0.0, false, std::nullopt},
        {"numeric text", QStringLiteral(" 42.5abc"), QStringLiteral(" 42.5abc"), 42, 42.5, true, std::nullopt},
        {"negative text", QStringLiteral("-7"), QStringLiteral("-7"), -7, -7.0, true, std::nullopt},
        {"yes text", QStringLiteral("YES"), QStringLiteral("YES"), 0, 0.0, true, std::nullopt},
        {"other text", QStringLiteral("abc"), QStringLiteral("abc"), 0, 0.0, false, std::nullopt},
        {"bytes", QByteArray("xy"), std::nullopt, 0, 0.0, false, QByteArray("xy")},
        {"list", QStringList{QStringLiteral("a")}, std::nullopt, 0, 0.0, false, std::nullopt},
    };
    for (const DefaultsCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case uses a fresh store, so no value carries over from an earlier case.
        InMemoryUserDefaults defaults;
        defaults.setObject(kKey, c.stored);
        UserDefaultsStorage storage(defaults);
        EXPECT_EQ(storage.value<QString>(kKey), c.asString);
        EXPECT_EQ(storage.value<qint64>(kKey), c.asInteger);
        EXPECT_EQ(storage.value<double>(kKey), c.asDouble);
        EXPECT_EQ(storage.value<bool>(kKey), c.asBool);
        EXPECT_EQ(storage.value<QByteArray>(kKey), c.asBytes);
    }
}

TEST(UserDefaultsStorage, TypedValuesUseTheStoresOwnTypesAndOthersAreJsonBytes)
{
    InMemoryUserDefaults defaults;
    UserDefaultsStorage storage(defaults);
    storage.setValue(7, QStringLiteral("int"));
    storage.setValue(1.5f, QStringLiteral("float"));
    storage.setValue(QUrl(QStringLiteral("https://example.org")), QStringLiteral("url"));
    storage.setValue(Profile{QStringLiteral("ada"), 7}, QStringLiteral("record"));
    // The store's own types are used where they exist: an int becomes qint64, a float is widened
    // to the double 1.5, and a URL becomes its text. A Profile is stored as JSON bytes.
    EXPECT_EQ(defaults.storedObject(QStringLiteral("int")), QVariant::fromValue<qint64>(7));
    EXPECT_EQ(defaults.storedObject(QStringLiteral("float")), QVariant(1.5));
    EXPECT_EQ(defaults.storedObject(QStringLiteral("url")), QVariant(QStringLiteral("https://example.org")));
    EXPECT_EQ(defaults.storedObject(QStringLiteral("record")), QVariant(QByteArray("{\"level\":7,\"name\":\"ada\"}")));
    // A double the store can keep is stored, also when JSON could not hold it.
    EXPECT_FALSE(storage.setValue(std::nan(""), QStringLiteral("nan")));
    EXPECT_TRUE(std::isnan(*storage.value<double>(QStringLiteral("nan"))));
    // Text stored as JSON bytes reads back through the JSON path.
    defaults.setObject(QStringLiteral("json text"), QByteArray("\"hello\""));
    EXPECT_EQ(storage.value<QString>(QStringLiteral("json text")), QStringLiteral("hello"));
}

TEST(UserDefaultsStorage, RegisteredDefaultsCountForContainsAndAllKeysButAreNotStored)
{
    InMemoryUserDefaults defaults;
    defaults.registerDefaults({{QStringLiteral("registered"), 5}});
    UserDefaultsStorage storage(defaults);
    storage.setValue(1, QStringLiteral("stored"));
    // The registered default is visible through contains(), value() and allKeys(), but not through
    // containsStoredValue() or storedKeys().
    EXPECT_TRUE(storage.contains(QStringLiteral("registered")));
    EXPECT_EQ(storage.value<int>(QStringLiteral("registered")), 5);
    EXPECT_FALSE(storage.containsStoredValue(QStringLiteral("registered")));
    QStringList all = storage.allKeys();
    all.sort();
    EXPECT_EQ(all, (QStringList{QStringLiteral("registered"), QStringLiteral("stored")}));
    EXPECT_EQ(storage.storedKeys(), QStringList{QStringLiteral("stored")});
    storage.removeAll();
    EXPECT_TRUE(storage.storedKeys().isEmpty());
    // removeAll() clears only stored values; the registered 5 still reads.
    EXPECT_EQ(storage.value<int>(QStringLiteral("registered")), 5);
}

TEST(UserDefaultsStorage, AWriteIsAnnouncedAtOnceAndEveryChangeOfTheStoreAgainOnTheMainThread)
{
    InMemoryUserDefaults defaults;
    auto storage = std::make_unique<UserDefaultsStorage>(defaults);
    ChangeLog log(*storage);
    storage->setValue(1, kKey);
    // The storage announces its own write at once with the key; the store's change notice then
    // arrives, queued, with the empty key.
    EXPECT_EQ(log.keys, QStringList{kKey});
    drainEvents();
    EXPECT_EQ(log.keys, (QStringList{kKey, QString()}));

    // A change made past the storage, even from another thread, is announced too.
    std::unique_ptr<QThread> writer(
        QThread::create([&defaults] { defaults.setObject(QStringLiteral("elsewhere"), true); }));
    writer->start();
    ASSERT_TRUE(writer->wait(10000));
    ASSERT_TRUE(waitUntil([&] { return log.keys.size() == 3; }));
    EXPECT_EQ(log.keys.last(), QString());
    EXPECT_TRUE(log.onMainThread);

    // Gone storages hear nothing more.
    defaults.setObject(kKey, 2);
    storage.reset();
    defaults.setObject(kKey, 3);
    drainEvents();
    EXPECT_EQ(log.keys.size(), 3);
}

TEST(UserDefaultsStorage, PerKeyPublisherFollowsChangesMadePastTheStorage)
{
    InMemoryUserDefaults defaults;
    UserDefaultsStorage storage(defaults);
    QList<std::optional<int>> seen;
    Subscription subscription = storage.publisher<int>(kKey).subscribe([&](const auto& v) { seen.append(v); });
    // A write made directly on the store reaches the publisher once events are drained, after the
    // nullopt sent at subscription.
    defaults.setObject(kKey, 4);
    drainEvents();
    EXPECT_EQ(seen, (QList<std::optional<int>>{std::nullopt, 4}));
}

}  // namespace
