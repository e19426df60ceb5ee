/*
 * Checks the Setting and OptionalSetting handles over each storage kind. The tests cover the
 * starting value (stored value or default, written nowhere), round trips for each supported type,
 * validation that warns but keeps the value, and publishers that send the current value and then
 * every write. They also cover copies that share state, values the storage cannot encode, and
 * writers on several threads. printed() captures what a call writes as warnings, and tests compare
 * that text exactly, including the trailing newline.
 */
#include "SettingsKit/Setting.h"

#include "Fixtures.h"

#include <QThread>

#include <gtest/gtest.h>

#include <cmath>

using namespace SettingsKit;
using namespace settingskit_test;

namespace {

const QString kKey = QStringLiteral("volume");

using SettingOnEachStorage = EachStorage;

TEST_P(SettingOnEachStorage, ASettingStartsFromTheStoredValueOrItsDefaultWithoutWriting)
{
    // The key is absent, so the handle uses its default and does not store it.
    Setting<int> fresh(kKey, 50, storage);
    EXPECT_EQ(fresh.value(), 50);
    EXPECT_FALSE(storage->contains(kKey));

    storage->setValue(QStringLiteral("not a number at all"), QStringLiteral("profile"));
    // The stored text cannot be read as a Profile, so the handle falls back to its default and
    // leaves the stored text as it was.
    Setting<Profile> unreadable(QStringLiteral("profile"), Profile{QStringLiteral("default"), 1}, storage);
    EXPECT_EQ(unreadable.value(), (Profile{QStringLiteral("default"), 1}));
    EXPECT_EQ(storage->value<QString>(QStringLiteral("profile")), QStringLiteral("not a number at all"));

    storage->setValue(70, kKey);
    EXPECT_EQ((Setting<int>(kKey, 50, storage).value()), 70);
}

// setValue returns an optional error, and an empty one means success. A second handle reads the
// value back from the storage. reset() writes the default rather than removing the key. The final
// remove lets the next type start from an absent key.
template <typename T>
void expectSettingRoundTrip(const std::shared_ptr<SettingsStorage>& storage, const T& defaultValue, const T& value)
{
    Setting<T> setting(QStringLiteral("round trip"), defaultValue, storage);
    EXPECT_FALSE(setting.setValue(value));
    EXPECT_EQ(setting.value(), value);
    EXPECT_EQ((Setting<T>(QStringLiteral("round trip"), defaultValue, storage).value()), value);
    setting.reset();
    EXPECT_EQ(storage->value<T>(QStringLiteral("round trip")), defaultValue);
    storage->removeValue(QStringLiteral("round trip"));
}

TEST_P(SettingOnEachStorage, SettingsOfEveryKindRoundTripThroughTheStorage)
{
    expectSettingRoundTrip<bool>(storage, false, true);
    expectSettingRoundTrip<qint64>(storage, 0, -5'000'000'000);
    expectSettingRoundTrip<double>(storage, 0.5, 3.0);
    expectSettingRoundTrip<QString>(storage, QString(), QStringLiteral("hello"));
    expectSettingRoundTrip<QByteArray>(storage, QByteArray(), QByteArray("\x00\x01", 2));
    expectSettingRoundTrip<QStringList>(storage, {}, {QStringLiteral("a"), QStringLiteral("b")});
    expectSettingRoundTrip<Profile>(storage, {}, {QStringLiteral("ada"), 9});
}

TEST_P(SettingOnEachStorage, AnInvalidValueIsStoredAndPublishedWithAWarning)
{
    // The validator does not reject anything: 150 is stored and returned, and validationError()
    // keeps the out-of-range error.
    Setting<int, RangeValidator<int>> setting(kKey, 50, storage, RangeValidator<int>(ClosedRange(0, 100)));
    EXPECT_EQ(printed([&] { setting.setValue(150); }),
              "Warning: Value for key 'volume' failed validation: Value must be between 0 and 100\n");
    EXPECT_EQ(setting.value(), 150);
    EXPECT_EQ(storage->value<int>(kKey), 150);
    EXPECT_EQ(setting.validationError(), SettingsValidationError::outOfRange<int>(0, 100));

    // A new handle validates the stored 150 at construction and warns using the "Initial value"
    // wording.
    EXPECT_EQ(printed([&] { Setting<int, RangeValidator<int>> again(kKey, 50, storage, RangeValidator<int>(0, 100)); }),
              "Warning: Initial value for key 'volume' failed validation: Value must be between 0 and 100\n");
    // A valid write prints nothing and clears the error kept from the earlier write.
    EXPECT_EQ(printed([&] { setting.setValue(10); }), "");
    EXPECT_FALSE(setting.validationError());
}

TEST_P(SettingOnEachStorage, OptionalSettingsRemoveTheKeyForNoValue)
{
    OptionalSetting<QString> name(QStringLiteral("name"), storage);
    EXPECT_EQ(name.value(), std::nullopt);
    name.setValue(QStringLiteral("ada"));
    EXPECT_EQ(storage->value<QString>(QStringLiteral("name")), QStringLiteral("ada"));
    EXPECT_EQ((OptionalSetting<QString>(QStringLiteral("name"), storage).value()), QStringLiteral("ada"));

    QList<std::optional<QString>> seen;
    // The subscription gets "ada" at once; reset() then removes the key and publishes nullopt.
    Subscription subscription = name.publisher().subscribe([&](const auto& v) { seen.append(v); });
    name.reset();
    EXPECT_FALSE(storage->contains(QStringLiteral("name")));
    EXPECT_EQ(name.value(), std::nullopt);
    EXPECT_EQ(seen, (QList<std::optional<QString>>{QStringLiteral("ada"), std::nullopt}));
}

INSTANTIATE_FOR_EACH_STORAGE(SettingOnEachStorage);

TEST(Setting, RequiredOptionalSettingWarnsAtConstructionWhenNothingIsStored)
{
    auto storage = std::make_shared<InMemoryStorage>();
    // `{}` passes a default-built validator; with nothing stored, the starting value is empty and
    // fails it at once.
    EXPECT_EQ(printed([&] { OptionalSetting<QString, RequiredValidator<QString>> s(QStringLiteral("token"), storage, {}); }),
              "Warning: Initial value for key 'token' failed validation: Value is required\n");
}

TEST(Setting, PublisherSendsTheCurrentValueThenEveryWriteIncludingRepeats)
{
    auto storage = std::make_shared<InMemoryStorage>();
    Setting<int> setting(kKey, 1, storage);
    QList<int> seen;
    Subscription subscription = setting.publisher().subscribe([&](int v) { seen.append(v); });
    setting.setValue(2);
    setting.setValue(2);
    setting.reset();
    // 1 comes from the subscription itself. Both writes of 2 are delivered, so repeats are not
    // filtered out, and reset() publishes the default, 1.
    EXPECT_EQ(seen, (QList<int>{1, 2, 2, 1}));
    EXPECT_TRUE(storage->contains(kKey));  // reset stores the default
}

TEST(Setting, CopiesShareTheValueButSeparateHandlesDoNot)
{
    auto storage = std::make_shared<InMemoryStorage>();
    Setting<int> original(kKey, 1, storage);
    // A copy shares the value and the publisher of `original`. `separate` reads the storage only
    // at construction, so it keeps 1.
    Setting<int> copy = original;
    Setting<int> separate(kKey, 1, storage);
    QList<int> seenByCopy;
    Subscription subscription = copy.publisher().subscribe([&](int v) { seenByCopy.append(v); });
    original.setValue(5);
    EXPECT_EQ(copy.value(), 5);
    EXPECT_EQ(seenByCopy, (QList<int>{1, 5}));
    EXPECT_EQ(separate.value(), 1);
    // Nor does a write made straight to the storage reach a handle.
    storage->setValue(9, kKey);
    EXPECT_EQ(original.value(), 5);
}

TEST(Setting, AValueTheStorageCannotKeepIsReportedAndNotTaken)
{
    auto storage = std::make_shared<InMemoryStorage>();
    Setting<double> ratio(QStringLiteral("ratio"), 0.5, storage);
    ratio.setValue(0.75);
    QList<double> seen;
    Subscription subscription = ratio.publisher().subscribe([&](double v) { seen.append(v); });
    std::optional<SettingsStorageError> error;
    // NaN cannot be encoded for this storage. setValue returns the error and prints a warning,
    // while the handle, the storage and the publisher all keep 0.75: `seen` holds only the value
    // delivered when the subscription was made.
    EXPECT_EQ(printed([&] { error = ratio.setValue(std::nan("")); }),
              "Warning: Value for key 'ratio' could not be stored: Failed to encode value: The value holds a number "
              "that is not finite, which JSON cannot represent\n");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), SettingsStorageError::Code::EncodingFailed);
    EXPECT_EQ(ratio.value(), 0.75);
    EXPECT_EQ(storage->value<double>(QStringLiteral("ratio")), 0.75);
    EXPECT_EQ(seen, QList<double>{0.75});
}

TEST(Setting, WritersOnSeveralThreadsLeaveTheHandleAndTheStorageAgreeing)
{
    ondral::platform::InMemoryUserDefaults defaults;
    auto storage = std::make_shared<UserDefaultsStorage>(defaults);
    Setting<int> setting(kKey, 0, storage);
    std::atomic<int> deliveries = 0;
    Subscription subscription = setting.publisher().subscribe([&](int) { ++deliveries; });
    std::vector<std::unique_ptr<QThread>> writers;
    for (int t = 0; t < 4; ++t) {
        // Each thread captures its own copy of `setting`; `mutable` allows calling setValue on
        // that copy. The copies share state, so every write reaches the one subscription.
        writers.emplace_back(QThread::create([setting, t]() mutable {
            for (int i = 0; i < 250; ++i)
                setting.setValue(t * 1000 + i);
        }));
        writers.back()->start();
    }
    for (auto& writer : writers)
        ASSERT_TRUE(writer->wait(10000));
    // One delivery at subscription plus 4 threads × 250 writes = 1001.
    EXPECT_EQ(deliveries.load(), 1 + 4 * 250);
    // After the race, the last value the handle holds is the same one the storage holds.
    EXPECT_EQ(storage->value<int>(kKey), setting.value());
}

}  // namespace
