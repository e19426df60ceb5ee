/*
 * Reads and writes the application's secrets through a platform keychain, scoped to one service
 * name. Reads never throw: load logs unexpected statuses and returns nothing, and apiKey builds on
 * load. Writes and deletes log a warning and then throw KeychainStoreError carrying the store's
 * status code.
 */
#include "core/KeychainStore.h"

#include "core/Logging.h"
#include "core/ServiceConfig.h"
#include "platform/Keychain.h"

namespace ondral {

using platform::KeychainStatus;

KeychainStoreError::KeychainStoreError(Kind kind, qint32 status) : kind_(kind), status_(status)
{
    // The text is built once and kept in what_, because what() returns a pointer into that string,
    // which must stay valid after the call.
    what_ = description().toStdString();
}

QString KeychainStoreError::description() const
{
    return (kind_ == Kind::SaveFailed ? QStringLiteral("Failed to save to keychain: %1")
                                      : QStringLiteral("Failed to delete from keychain: %1"))
        .arg(status_);
}

KeychainStore::KeychainStore(platform::Keychain& keychain, const ServiceConfig& config, QString service)
    : keychain_(keychain), config_(config), service_(std::move(service))
{
}

KeychainStore& KeychainStore::standard()
{
    // Built on the first call; every later call returns the same instance.
    static KeychainStore store(platform::Keychain::system(), ServiceConfig::standard());
    return store;
}

std::optional<QString> KeychainStore::apiKey(const QString& provider) const
{
    // Only the exact, case-sensitive provider "supabase" comes from configuration, and it never
    // touches the keychain.
    if (provider == u"supabase")
        return config_.supabaseAnonKey();
    const std::optional<QByteArray> data = load(provider);
    // Bytes that are not valid UTF-8 read as no key rather than as mangled text.
    if (!data || !data->isValidUtf8())
        return std::nullopt;
    return QString::fromUtf8(*data);
}

std::optional<QByteArray> KeychainStore::load(const QString& account) const
{
    const platform::Keychain::Lookup lookup = keychain_.find(service_, account);
    if (lookup.status.ok())
        return lookup.secret;
    // Callers treat any failure as "no item"; the reason goes to the log only.
    if (lookup.status.code != KeychainStatus::kItemNotFound) {
        AppLogger::log(LogLevel::Debug, LogCategory::App, [&] {
            return QStringLiteral("Keychain lookup failed: status=%1 %2").arg(lookup.status.code).arg(lookup.status.message);
        });
    }
    return std::nullopt;
}

void KeychainStore::save(const QByteArray& data, const QString& account)
{
    const KeychainStatus status = keychain_.store(service_, account, data);
    if (status.ok())
        return;
    AppLogger::log(LogLevel::Warning, LogCategory::App, [&] {
        return QStringLiteral("Keychain save failed: status=%1 %2").arg(status.code).arg(status.message);
    });
    throw KeychainStoreError(KeychainStoreError::Kind::SaveFailed, status.code);
}

void KeychainStore::deleteItem(const QString& account)
{
    const KeychainStatus status = keychain_.remove(service_, account);
    // A missing item already has the wanted outcome, so it returns quietly, like success.
    if (status.ok() || status.code == KeychainStatus::kItemNotFound)
        return;
    AppLogger::log(LogLevel::Warning, LogCategory::App, [&] {
        return QStringLiteral("Keychain delete failed: status=%1 %2").arg(status.code).arg(status.message);
    });
    throw KeychainStoreError(KeychainStoreError::Kind::DeleteFailed, status.code);
}

}  // namespace ondral
