#include "platform/InMemoryUserDefaults.h"
#include "platform/linux/JsonFileUserDefaults.h"

#include <QDir>
#include <QFile>
#include <QPoint>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using ondral::platform::InMemoryUserDefaults;
using ondral::platform::JsonFileUserDefaults;
using ondral::platform::UserDefaults;

namespace {

struct TypedReadCase {
    const char* name;
    QVariant stored;
    bool asBool;
    qint64 asInteger;
    double asDouble;
    std::optional<QString> asString;
};

TEST(UserDefaults, TypedReadsConvertNumbersAndFallBackForOtherTypes)
{
    const QDateTime date(QDate(2025, 5, 1), QTime(8, 30), Qt::UTC);
    const std::vector<TypedReadCase> cases{
        {"nothing", QVariant(), false, 0, 0.0, std::nullopt},
        {"true", true, true, 1, 1.0, QStringLiteral("1")},
        {"integer", 42, true, 42, 42.0, QStringLiteral("42")},
        {"zero", 0, false, 0, 0.0, QStringLiteral("0")},
        {"double", 2.75, true, 2, 2.75, QStringLiteral("2.75")},
        {"string", QStringLiteral("yes"), false, 0, 0.0, QStringLiteral("yes")},
        {"numeric string", QStringLiteral("12"), false, 0, 0.0, QStringLiteral("12")},
        {"data", QByteArray("xy"), false, 0, 0.0, std::nullopt},
        {"date", date, false, 0, 0.0, std::nullopt},
        {"list", QStringList{QStringLiteral("a")}, false, 0, 0.0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InMemoryUserDefaults defaults;
        defaults.setObject(QStringLiteral("k"), c.stored);
        EXPECT_EQ(defaults.boolValue(QStringLiteral("k")), c.asBool);
        EXPECT_EQ(defaults.integerValue(QStringLiteral("k")), c.asInteger);
        EXPECT_DOUBLE_EQ(defaults.doubleValue(QStringLiteral("k")), c.asDouble);
        EXPECT_EQ(defaults.stringValue(QStringLiteral("k")), c.asString);
    }
}

TEST(UserDefaults, OnlyTheMatchingTypeReadsAsDataDateOrStringList)
{
    InMemoryUserDefaults defaults;
    defaults.setObject(QStringLiteral("data"), QByteArray("\x00\x01", 2));
    defaults.setObject(QStringLiteral("mixed"), QVariantList{QStringLiteral("a"), 1});
    defaults.setObject(QStringLiteral("strings"), QStringList{QStringLiteral("a"), QStringLiteral("b")});
    EXPECT_EQ(defaults.dataValue(QStringLiteral("data")), QByteArray("\x00\x01", 2));
    EXPECT_EQ(defaults.dataValue(QStringLiteral("strings")), std::nullopt);
    EXPECT_EQ(defaults.stringListValue(QStringLiteral("mixed")), std::nullopt);
    EXPECT_EQ(defaults.stringListValue(QStringLiteral("strings")), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(defaults.dateValue(QStringLiteral("data")), std::nullopt);
}

TEST(UserDefaults, RegisteredValuesApplyOnlyWhileNothingIsStored)
{
    InMemoryUserDefaults defaults;
    defaults.registerDefaults({{QStringLiteral("flag"), true}, {QStringLiteral("n"), 5}});
    EXPECT_TRUE(defaults.boolValue(QStringLiteral("flag")));
    defaults.setObject(QStringLiteral("flag"), false);
    EXPECT_FALSE(defaults.boolValue(QStringLiteral("flag")));
    defaults.removeObject(QStringLiteral("flag"));
    EXPECT_TRUE(defaults.boolValue(QStringLiteral("flag")));
    // The registration domain is never part of what is stored.
    EXPECT_EQ(defaults.storedKeys(), QStringList{});
    defaults.setObject(QStringLiteral("n"), 7);
    defaults.removePersistentDomain(defaults.domainName());
    EXPECT_EQ(defaults.integerValue(QStringLiteral("n")), 5);
}

TEST(UserDefaults, UnstorableValuesAreRefusedAndNullRemoves)
{
    InMemoryUserDefaults defaults;
    EXPECT_FALSE(defaults.setObject(QStringLiteral("k"), QVariant::fromValue(QPoint(1, 2))));
    EXPECT_FALSE(defaults.setObject(QStringLiteral("k"), QVariantList{QVariant::fromValue(QPoint(1, 2))}));
    EXPECT_FALSE(defaults.storedObject(QStringLiteral("k")).isValid());
    defaults.setObject(QStringLiteral("k"), 1);
    EXPECT_TRUE(defaults.setObject(QStringLiteral("k"), QVariant()));
    EXPECT_FALSE(defaults.storedObject(QStringLiteral("k")).isValid());
}

TEST(UserDefaults, ChangedIsSentForEveryChangeOfThePersistentDomainWhileTheReceiverLives)
{
    InMemoryUserDefaults defaults;
    int changes = 0;
    auto receiver = std::make_unique<QObject>();
    QObject::connect(&defaults, &UserDefaults::changed, receiver.get(), [&] {
        // Sent with no lock held, so a receiver may read the store.
        defaults.storedKeys();
        ++changes;
    });
    defaults.setObject(QStringLiteral("a"), 1);
    defaults.setObject(QStringLiteral("a"), 1);
    defaults.removeObject(QStringLiteral("a"));
    defaults.removeObject(QStringLiteral("a"));  // nothing stored: no change
    EXPECT_FALSE(defaults.setObject(QStringLiteral("b"), QVariant::fromValue(QPoint(1, 2))));
    defaults.removePersistentDomain(defaults.domainName());
    defaults.removePersistentDomain(QStringLiteral("other"));
    EXPECT_EQ(changes, 4);
    receiver.reset();
    defaults.setObject(QStringLiteral("a"), 2);
    EXPECT_EQ(changes, 4);
}

TEST(JsonFileUserDefaults, EveryTypeSurvivesTheRoundTripThroughTheFile)
{
    QTemporaryDir dir;
    const QDateTime date = QDateTime::fromMSecsSinceEpoch(1'700'000'000'123, Qt::UTC);
    const QVariantMap values{
        {QStringLiteral("bool"), true},
        {QStringLiteral("int"), QVariant::fromValue<qint64>(9'007'199'254'740'993LL)},  // beyond a double's precision
        {QStringLiteral("whole double"), 2.0},
        {QStringLiteral("double"), -40.5},
        {QStringLiteral("string"), QStringLiteral("héllo \"quoted\"\n")},
        {QStringLiteral("data"), QByteArray("\x00\xff{}", 4)},
        {QStringLiteral("date"), date},
        {QStringLiteral("list"), QVariantList{QStringLiteral("a"), 1.5, false}},
        {QStringLiteral("map"), QVariantMap{{QStringLiteral("x"), QVariantList{}}}},
        {QStringLiteral("key/with.separators"), 1},
    };
    {
        JsonFileUserDefaults defaults(dir.path(), QStringLiteral("test.domain"));
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            ASSERT_TRUE(defaults.setObject(it.key(), it.value())) << it.key().toStdString();
    }
    JsonFileUserDefaults reopened(dir.path(), QStringLiteral("test.domain"));
    const QVariantMap read = reopened.storedValues();
    ASSERT_EQ(read.keys(), values.keys());
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        EXPECT_EQ(read.value(it.key()), InMemoryUserDefaults::normalized(it.value())) << it.key().toStdString();
    EXPECT_EQ(read.value(QStringLiteral("whole double")).typeId(), QMetaType::Double);
    EXPECT_EQ(read.value(QStringLiteral("int")).typeId(), QMetaType::LongLong);
    EXPECT_EQ(read.value(QStringLiteral("bool")).typeId(), QMetaType::Bool);
}

TEST(JsonFileUserDefaults, NonFiniteDoublesAreKept)
{
    QTemporaryDir dir;
    {
        JsonFileUserDefaults defaults(dir.path(), QStringLiteral("d"));
        defaults.setObject(QStringLiteral("nan"), std::nan(""));
        defaults.setObject(QStringLiteral("inf"), -HUGE_VAL);
    }
    JsonFileUserDefaults reopened(dir.path(), QStringLiteral("d"));
    EXPECT_TRUE(std::isnan(reopened.doubleValue(QStringLiteral("nan"))));
    EXPECT_EQ(reopened.doubleValue(QStringLiteral("inf")), -HUGE_VAL);
}

TEST(JsonFileUserDefaults, DatesWithAnOffsetReadInUtcOnlyWhileTheFileCanHoldThem)
{
    const auto file = [](const char* date) {
        return QByteArray(R"({"format":"ondral-user-defaults","version":1,"values":{"d":{"t":"date","v":")") + date
            + R"("}}})";
    };
    const JsonFileUserDefaults::Decoded inRange = JsonFileUserDefaults::decode(file("2024-12-31T23:59:59.999-14:00"));
    EXPECT_TRUE(inRange.complete);
    EXPECT_EQ(inRange.values.value(QStringLiteral("d")).toDateTime(),
              QDateTime(QDate(2025, 1, 1), QTime(13, 59, 59, 999), Qt::UTC));

    // In UTC this is in the year 10000, which the file has no text for:
    // reading it would lose it on the next write.
    const JsonFileUserDefaults::Decoded beyond = JsonFileUserDefaults::decode(file("9999-12-31T23:59:59.999-14:00"));
    EXPECT_FALSE(beyond.complete);
    EXPECT_FALSE(beyond.values.contains(QStringLiteral("d")));
}

TEST(JsonFileUserDefaults, UnreadableContentIsKeptAsideBeforeAnyWrite)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("d.json"));
    const QByteArray broken =
        R"({"format":"ondral-user-defaults","version":1,"values":{"good":{"t":"bool","v":true},"bad":{"t":"int","v":"x"}}})";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(broken);
    }
    JsonFileUserDefaults defaults(dir.path(), QStringLiteral("d"));
    EXPECT_TRUE(defaults.boolValue(QStringLiteral("good")));
    EXPECT_FALSE(defaults.storedObject(QStringLiteral("bad")).isValid());
    defaults.setObject(QStringLiteral("other"), 1);

    const QStringList aside = QDir(dir.path()).entryList({QStringLiteral("d.json.unreadable-*")});
    ASSERT_EQ(aside.size(), 1);
    QFile kept(dir.filePath(aside.first()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), broken);
}

TEST(JsonFileUserDefaults, GarbageFileStartsEmptyAndIsKept)
{
    QTemporaryDir dir;
    {
        QFile file(dir.filePath(QStringLiteral("d.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not json at all");
    }
    JsonFileUserDefaults defaults(dir.path(), QStringLiteral("d"));
    EXPECT_TRUE(defaults.storedKeys().isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("d.json.unreadable-*")}).size(), 1);
}

TEST(JsonFileUserDefaults, EachWriteReachesTheFileAtOnceAndRemovingTheDomainEmptiesIt)
{
    QTemporaryDir dir;
    JsonFileUserDefaults defaults(dir.path(), QStringLiteral("d"));
    defaults.setObject(QStringLiteral("k"), QStringLiteral("v"));
    EXPECT_EQ(JsonFileUserDefaults(dir.path(), QStringLiteral("d")).stringValue(QStringLiteral("k")), QStringLiteral("v"));

    defaults.removePersistentDomain(QStringLiteral("d"));
    EXPECT_TRUE(defaults.synchronize());
    EXPECT_TRUE(JsonFileUserDefaults(dir.path(), QStringLiteral("d")).storedKeys().isEmpty());
}

}  // namespace
