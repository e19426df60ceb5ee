#include "core/DeviceIdentifier.h"
#include "core/Uuid.h"
#include "platform/InMemoryUserDefaults.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ondral;

namespace {

const QByteArray kMachineId = "4c2ea1d3b8f14f3c9b0e5a6d7c8e9f01\n";

DeviceIdentifier::MachineIdSource machineId(std::optional<QByteArray> text)
{
    return [text] { return text; };
}

TEST(DeviceIdentifierTest, TheMachineIdentityIsAnApplicationSpecificUuidAndNothingIsStored)
{
    platform::InMemoryUserDefaults defaults;
    const DeviceIdentifier identifier(defaults, machineId(kMachineId));
    const QString id = identifier.current();

    ASSERT_TRUE(uuidFromString(id));
    EXPECT_EQ(id, id.toUpper());
    EXPECT_EQ(id.at(14), u'4');
    EXPECT_FALSE(QString(id).remove(u'-').contains(QString::fromLatin1(kMachineId.trimmed()), Qt::CaseInsensitive));
    EXPECT_EQ(identifier.current(), identifier.current());
    EXPECT_TRUE(defaults.storedKeys().isEmpty());

    // Upper-case digits name the same machine; another machine gets another identity.
    EXPECT_EQ(DeviceIdentifier::applicationSpecificIdentifier(kMachineId.toUpper()), identifier.hardwareSerialNumber());
    EXPECT_NE(DeviceIdentifier::applicationSpecificIdentifier("4c2ea1d3b8f14f3c9b0e5a6d7c8e9f02"),
              identifier.hardwareSerialNumber());
}

TEST(DeviceIdentifierTest, WithoutAUsableMachineIdAStoredUuidIsMadeOnceAndKept)
{
    const std::vector<std::optional<QByteArray>> unusable{
        std::nullopt, QByteArray(""), QByteArray("uninitialized\n"), QByteArray("4c2ea1d3b8f14f3c9b0e5a6d7c8e9f0"),
        QByteArray("4c2ea1d3b8f14f3c9b0e5a6d7c8e9fzz"), QByteArray(32, '0'),
    };
    for (const auto& text : unusable) {
        SCOPED_TRACE(text.value_or("(unreadable)").toStdString());
        platform::InMemoryUserDefaults defaults;
        const DeviceIdentifier identifier(defaults, machineId(text));
        EXPECT_EQ(identifier.hardwareSerialNumber(), std::nullopt);
        const QString first = identifier.current();
        ASSERT_TRUE(uuidFromString(first));
        EXPECT_EQ(first, first.toUpper());
        EXPECT_EQ(defaults.stringValue("deviceUUID"), first);
        EXPECT_EQ(identifier.current(), first);
    }
}

TEST(DeviceIdentifierTest, AStoredFallbackIsReturnedUnchangedUnlessEmpty)
{
    platform::InMemoryUserDefaults defaults;
    const DeviceIdentifier identifier(defaults, machineId(std::nullopt));
    defaults.setObject("deviceUUID", "legacy-id");
    EXPECT_EQ(identifier.current(), "legacy-id");

    defaults.setObject("deviceUUID", "");
    const QString fresh = identifier.current();
    EXPECT_TRUE(uuidFromString(fresh));
    EXPECT_EQ(defaults.stringValue("deviceUUID"), fresh);
}

TEST(DeviceIdentifierTest, TheMachineIdFileIsReadAsItIs)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("machine-id");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kMachineId);
    file.close();
    EXPECT_EQ(DeviceIdentifier::readMachineIdFile(path), kMachineId);
    EXPECT_EQ(DeviceIdentifier::readMachineIdFile(dir.filePath("missing")), std::nullopt);
}

}  // namespace
