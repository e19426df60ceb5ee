/*
 * Keeps secrets in a map keyed by (service, account). A failure scripted for an operation is
 * returned before the map is touched, so a failing store or remove leaves items unchanged.
 */
#include "platform/fake/InMemoryKeychain.h"

namespace ondral::platform::fake {

Keychain::Lookup InMemoryKeychain::find(const QString& service, const QString& account) const
{
    // A scripted find failure comes with an empty secret.
    if (failures.find)
        return {*failures.find, {}};
    const auto it = items_.constFind({service, account});
    if (it == items_.cend())
        return {{KeychainStatus::kItemNotFound, QStringLiteral("No such item")}, {}};
    return {{}, it.value()};
}

KeychainStatus InMemoryKeychain::store(const QString& service, const QString& account, const QByteArray& secret)
{
    if (failures.store)
        return *failures.store;
    items_.insert({service, account}, secret);
    return {};
}

KeychainStatus InMemoryKeychain::remove(const QString& service, const QString& account)
{
    if (failures.remove)
        return *failures.remove;
    // Removing an absent item reports kItemNotFound, as find does.
    if (items_.remove({service, account}) == 0)
        return {KeychainStatus::kItemNotFound, QStringLiteral("No such item")};
    return {};
}

}  // namespace ondral::platform::fake
