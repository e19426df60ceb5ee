#pragma once

#include "platform/Keychain.h"

#include <QMap>

#include <optional>
#include <utility>

namespace ondral::platform::fake {

// A secret store in memory; each operation can be made to fail with a given status.
class InMemoryKeychain final : public Keychain {
public:
    struct Failures {
        std::optional<KeychainStatus> find;
        std::optional<KeychainStatus> store;
        std::optional<KeychainStatus> remove;
    };

    Lookup find(const QString& service, const QString& account) const override;
    KeychainStatus store(const QString& service, const QString& account, const QByteArray& secret) override;
    KeychainStatus remove(const QString& service, const QString& account) override;

    // What every item holds, by (service, account).
    const QMap<std::pair<QString, QString>, QByteArray>& items() const { return items_; }

    Failures failures;

private:
    QMap<std::pair<QString, QString>, QByteArray> items_;
};

}  // namespace ondral::platform::fake
