#pragma once

#include "platform/Keychain.h"

namespace ondral::platform {

// Secrets in the desktop's Secret Service (gnome-keyring, KWallet's bridge,
// KeePassXC ...) over libsecret's synchronous calls. Items go to the default
// collection, which the desktop unlocks with the user's session; they carry
// the attributes "service" and "account" under the application's own schema.
class SecretServiceKeychain final : public Keychain {
public:
    Lookup find(const QString& service, const QString& account) const override;
    // The Secret Service replaces an item with the same attributes in place.
    KeychainStatus store(const QString& service, const QString& account, const QByteArray& secret) override;
    KeychainStatus remove(const QString& service, const QString& account) override;
};

}  // namespace ondral::platform
