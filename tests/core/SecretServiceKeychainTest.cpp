/*
 * Runs SecretServiceKeychain, and a KeychainStore built on it, against the Secret Service on the
 * D-Bus session bus. SetUp skips each test unless the bus is connected, the secrets service is
 * registered and its default collection exists and is unlocked. TearDown removes both accounts the
 * tests write, under a service name made unique by the process id. The tests check binary round
 * trips, in-place replacement, kItemNotFound for missing items or other services, and a custom
 * service name.
 */
#include "core/KeychainStore.h"
#include "core/ServiceConfig.h"
#include "platform/linux/SecretServiceKeychain.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>

#include <gtest/gtest.h>

using namespace ondral;
using platform::KeychainStatus;

namespace {

// Runs against the session's Secret Service (scripts/with-test-services.sh
// starts an unlocked gnome-keyring). Without one the tests report themselves
// skipped; with one, every failure is a failure.
class SecretServiceKeychainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            GTEST_SKIP() << "No D-Bus session bus: " << bus.lastError().message().toStdString();
        if (!bus.interface()->isServiceRegistered("org.freedesktop.secrets"))
            GTEST_SKIP() << "No Secret Service (org.freedesktop.secrets) running on the session bus";
        // Items go to the default collection: it has to exist and be unlocked.
        QDBusInterface secrets("org.freedesktop.secrets", "/org/freedesktop/secrets", "org.freedesktop.Secret.Service", bus);
        // A reply path of "/" is treated like an invalid reply: there is no collection to store
        // items in.
        const QDBusReply<QDBusObjectPath> alias = secrets.call("ReadAlias", "default");
        if (!alias.isValid() || alias.value().path() == "/")
            GTEST_SKIP() << "The Secret Service has no default collection";
        QDBusInterface collection("org.freedesktop.secrets", alias.value().path(), "org.freedesktop.Secret.Collection", bus);
        if (collection.property("Locked").toBool())
            GTEST_SKIP() << "The Secret Service's default collection is locked";
    }

    void TearDown() override
    {
        // A skipped test returns here, since SetUp found no usable service to remove items from.
        if (IsSkipped())
            return;
        // Results are ignored, so an account a test never wrote or already removed does not fail
        // teardown.
        keychain.remove(service, "openai");
        keychain.remove(service, "binary");
    }

    // One service per test process, so parallel runs never share items.
    const QString service = QStringLiteral("app.ondral.tests.%1").arg(QCoreApplication::applicationPid());
    platform::SecretServiceKeychain keychain;
};

TEST_F(SecretServiceKeychainTest, ItemsAreStoredReplacedInPlaceAndRemoved)
{
    const QByteArray binary("a\0b\xff", 4);
    ASSERT_TRUE(keychain.store(service, "binary", binary).ok());
    const auto found = keychain.find(service, "binary");
    ASSERT_TRUE(found.status.ok()) << found.status.message.toStdString();
    EXPECT_EQ(found.secret, binary);

    ASSERT_TRUE(keychain.store(service, "binary", "second").ok());
    EXPECT_EQ(keychain.find(service, "binary").secret, QByteArray("second"));
    // Items are kept apart by service: the same account under another service name is not found.
    EXPECT_EQ(keychain.find("app.ondral.tests.other", "binary").status.code, KeychainStatus::kItemNotFound);

    EXPECT_TRUE(keychain.remove(service, "binary").ok());
    EXPECT_EQ(keychain.find(service, "binary").status.code, KeychainStatus::kItemNotFound);
    EXPECT_EQ(keychain.remove(service, "binary").code, KeychainStatus::kItemNotFound);
}

TEST_F(SecretServiceKeychainTest, TheKeychainStoreWorksOnTheSecretService)
{
    const ServiceConfig config(nullptr);
    KeychainStore store(keychain, config, service);
    store.save("sk-one", "openai");
    store.save("sk-two", "openai");
    EXPECT_EQ(store.apiKey("openai"), "sk-two");
    store.deleteItem("openai");
    store.deleteItem("openai");
    EXPECT_EQ(store.load("openai"), std::nullopt);
}

}  // namespace
