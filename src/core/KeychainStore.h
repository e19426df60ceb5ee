#pragma once

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>
#include <string>

namespace ondral::platform {
class Keychain;
}

namespace ondral {

class ServiceConfig;

class KeychainStoreError : public std::exception {
public:
    enum class Kind { SaveFailed, DeleteFailed };

    KeychainStoreError(Kind kind, qint32 status);

    Kind kind() const { return kind_; }
    // The secret store's status code.
    qint32 status() const { return status_; }
    QString description() const;
    const char* what() const noexcept override { return what_.c_str(); }

private:
    Kind kind_;
    qint32 status_;
    std::string what_;
};

// The application's secrets in the user's secret store: one item per account
// (for API keys, the provider name) under the application's service.
class KeychainStore {
public:
    static inline const QString kService = QStringLiteral("com.tessaro.Ondral");

    KeychainStore(platform::Keychain& keychain, const ServiceConfig& config, QString service = kService);

    // The system secret store and the main bundle's configuration.
    static KeychainStore& standard();

    // "supabase" (exactly) is the backend's anonymous key; any other provider's
    // key is the UTF-8 text of its item. Nothing when there is no readable item.
    std::optional<QString> apiKey(const QString& provider) const;
    // The item's bytes; nothing when there is none or the store fails.
    std::optional<QByteArray> load(const QString& account) const;
    // Replaces the account's item; on failure the old one stays and
    // KeychainStoreError::SaveFailed is thrown.
    void save(const QByteArray& data, const QString& account);
    // Removes the account's item; a missing item is not an error. Throws
    // KeychainStoreError::DeleteFailed on failure.
    void deleteItem(const QString& account);

private:
    platform::Keychain& keychain_;
    const ServiceConfig& config_;
    QString service_;
};

}  // namespace ondral
