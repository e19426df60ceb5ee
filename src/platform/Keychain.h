#pragma once

#include <QByteArray>
#include <QString>

namespace ondral::platform {

// The outcome of a secret-store call: 0 is success; any other code is a
// failure, with the store's own message for the log.
struct KeychainStatus {
    static constexpr qint32 kSuccess = 0;
    static constexpr qint32 kItemNotFound = -25300;
    static constexpr qint32 kFailed = -1;
    static constexpr qint32 kUnavailable = -2;  // no secret store to talk to
    static constexpr qint32 kDenied = -3;       // the store is locked, or the user refused to unlock it

    qint32 code = kSuccess;
    QString message;

    bool ok() const { return code == kSuccess; }
    friend bool operator==(const KeychainStatus&, const KeychainStatus&) = default;
};

// The user's secret store: one secret per service and account. Every call is
// synchronous and blocks while the store answers (it may ask the user to
// unlock it). Confined to the main thread.
class Keychain {
public:
    struct Lookup {
        KeychainStatus status;
        QByteArray secret;  // only when status is success
    };

    virtual ~Keychain() = default;

    virtual Lookup find(const QString& service, const QString& account) const = 0;
    // Replaces the item of this service and account in place: when storing
    // fails, the item that was there is still there.
    virtual KeychainStatus store(const QString& service, const QString& account, const QByteArray& secret) = 0;
    // kItemNotFound when there was nothing to remove.
    virtual KeychainStatus remove(const QString& service, const QString& account) = 0;

    // The desktop's Secret Service.
    static Keychain& system();
};

}  // namespace ondral::platform
