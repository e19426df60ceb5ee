/*
 * Exercises KeychainStore over an in-memory keychain. Its items map is keyed by (service, account)
 * pairs, and its failures fields make store, remove or find report a chosen status. The fixture's
 * bundle holds only the anonymous key, which apiKey is checked against. Saving replaces an item
 * instead of adding one. Lookup failures come back as std::nullopt, while failed saves and deletes
 * throw KeychainStoreError.
 */
#include "core/KeychainStore.h"
#include "core/ServiceConfig.h"
#include "platform/Bundle.h"
#include "platform/fake/InMemoryKeychain.h"

#include <gtest/gtest.h>

using namespace ondral;
using platform::KeychainStatus;
using platform::fake::InMemoryKeychain;

namespace {

class KeychainStoreTest : public ::testing::Test {
protected:
    platform::Bundle bundle{QVariantMap{{"SUPABASE_ANON_KEY", "anon-key"}}};
    ServiceConfig config{&bundle};
    InMemoryKeychain keychain;
    KeychainStore store{keychain, config};
};

TEST_F(KeychainStoreTest, ItemsRoundTripUnderTheApplicationsService)
{
    // The explicit length keeps the embedded NUL and 0xff byte, so the round trip proves secrets
    // are kept as raw bytes.
    const QByteArray secret("s\0cret\xff", 7);
    store.save(secret, "openai");
    EXPECT_EQ(keychain.items().value({"com.tessaro.Ondral", "openai"}), secret);
    EXPECT_EQ(store.load("openai"), secret);
    EXPECT_EQ(store.load("other"), std::nullopt);

    store.save("second", "openai");
    EXPECT_EQ(keychain.items().size(), 1);
    EXPECT_EQ(store.load("openai"), QByteArray("second"));

    store.deleteItem("openai");
    store.deleteItem("openai");  // a missing item is no error
    EXPECT_EQ(store.load("openai"), std::nullopt);
}

TEST_F(KeychainStoreTest, ApiKeysAreTheAnonymousKeyForSupabaseAndUtf8ItemsOtherwise)
{
    store.save("stored supabase item", "supabase");
    store.save("capital", "Supabase");
    store.save("sk-ü", "openai");
    store.save(QByteArray("\xff\xfe", 2), "binary");

    // Only the exact account "supabase" is answered from the config, even though an item is stored
    // under it; "Supabase" reads its item, and bytes that are not valid UTF-8 give no key.
    EXPECT_EQ(store.apiKey("supabase"), "anon-key");
    EXPECT_EQ(store.apiKey("Supabase"), "capital");
    EXPECT_EQ(store.apiKey("openai"), "sk-ü");
    EXPECT_EQ(store.apiKey("binary"), std::nullopt);
    EXPECT_EQ(store.apiKey("missing"), std::nullopt);
}

TEST_F(KeychainStoreTest, AFailedSaveThrowsAndKeepsTheOldSecret)
{
    store.save("old", "openai");
    // The error's description carries the numeric status code, not the keychain's message text,
    // and the old item survives the failed save.
    keychain.failures.store = KeychainStatus{KeychainStatus::kDenied, "locked"};
    try {
        store.save("new", "openai");
        FAIL() << "no error";
    } catch (const KeychainStoreError& e) {
        EXPECT_EQ(e.kind(), KeychainStoreError::Kind::SaveFailed);
        EXPECT_EQ(e.status(), KeychainStatus::kDenied);
        EXPECT_EQ(e.description(), "Failed to save to keychain: -3");
    }
    EXPECT_EQ(store.load("openai"), QByteArray("old"));
}

TEST_F(KeychainStoreTest, FailuresOfDeleteThrowAndFailuresOfLookupGiveNothing)
{
    store.save("old", "openai");
    keychain.failures.remove = KeychainStatus{KeychainStatus::kUnavailable, "no bus"};
    try {
        store.deleteItem("openai");
        FAIL() << "no error";
    } catch (const KeychainStoreError& e) {
        EXPECT_EQ(e.kind(), KeychainStoreError::Kind::DeleteFailed);
        EXPECT_STREQ(e.what(), "Failed to delete from keychain: -2");
    }

    keychain.failures.find = KeychainStatus{KeychainStatus::kUnavailable, "no bus"};
    EXPECT_EQ(store.load("openai"), std::nullopt);
    EXPECT_EQ(store.apiKey("openai"), std::nullopt);
    EXPECT_EQ(store.apiKey("supabase"), "anon-key");
}

}  // namespace
