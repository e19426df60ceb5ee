/*
 * Fixtures shared by the SettingsKit tests: a parameter naming which storage to build, a holder
 * that builds it, and a parameterized base that gives each test a `storage` pointer. They also
 * provide a helper that captures standard output and a Profile record with a toJson/fromJson pair.
 * A test suite derives from EachStorage and passes its name to INSTANTIATE_FOR_EACH_STORAGE so
 * that each test runs on both kinds.
 */
#pragma once

#include "SettingsKit/InMemoryStorage.h"
#include "SettingsKit/UserDefaultsStorage.h"
#include "platform/InMemoryUserDefaults.h"

#include <QJsonObject>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace settingskit_test {

enum class StorageKind { InMemory, UserDefaults };

inline std::ostream& operator<<(std::ostream& out, StorageKind kind)
{
    // PrintToStringParamName prints the parameter through this operator, so test names end in
    // InMemory or UserDefaults.
    return out << (kind == StorageKind::InMemory ? "InMemory" : "UserDefaults");
}

// Either storage; the user-defaults one over a store of its own.
struct StorageUnderTest {
    explicit StorageUnderTest(StorageKind kind)
    {
        // The user-defaults storage is built over `defaults`, a member that is already constructed
        // when the body runs.
        if (kind == StorageKind::InMemory)
            storage = std::make_shared<SettingsKit::InMemoryStorage>();
        else
            storage = std::make_shared<SettingsKit::UserDefaultsStorage>(defaults);
    }

    ondral::platform::InMemoryUserDefaults defaults;
    std::shared_ptr<SettingsKit::SettingsStorage> storage;
};

// Every test of this fixture runs once on each storage.
class EachStorage : public testing::TestWithParam<StorageKind> {
protected:
    // Members initialize in declaration order, so `subject` exists before `storage` copies its
    // pointer; swapping these two lines would copy an empty pointer.
    StorageUnderTest subject{GetParam()};
    std::shared_ptr<SettingsKit::SettingsStorage> storage = subject.storage;
};

#define INSTANTIATE_FOR_EACH_STORAGE(suite)                                                                    \
    INSTANTIATE_TEST_SUITE_P(Storages, suite, testing::Values(StorageKind::InMemory, StorageKind::UserDefaults), \
                             testing::PrintToStringParamName())

// What `fn` prints on standard output.
template <typename Fn>
std::string printed(Fn&& fn)
{
    testing::internal::CaptureStdout();
    fn();
    return testing::internal::GetCapturedStdout();
}

// A record with the usual toJson()/fromJson() pair.
struct Profile {
    QString name;
    int level = 0;

    QJsonObject toJson() const { return {{QStringLiteral("name"), name}, {QStringLiteral("level"), level}}; }
    static Profile fromJson(const QJsonObject& object)
    {
        // Any JSON number passes the level check and toInt() converts it, while a missing or
        // mistyped field throws, which decodeJson turns into no value.
        if (!object.value(QStringLiteral("name")).isString() || !object.value(QStringLiteral("level")).isDouble())
            throw std::runtime_error("not a profile");
        return {object.value(QStringLiteral("name")).toString(), object.value(QStringLiteral("level")).toInt()};
    }
    friend bool operator==(const Profile&, const Profile&) = default;
};

}  // namespace settingskit_test
