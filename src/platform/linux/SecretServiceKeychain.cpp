// GLib's headers name struct members "signals", which Qt defines as a
// keyword macro; they come first, before any Qt header.
#include <libsecret/secret.h>

#include "platform/linux/SecretServiceKeychain.h"

#include <memory>

namespace ondral::platform {

namespace {

const SecretSchema* schema()
{
    // Built once on first use and shared by every call. The entry with a null name ends the
    // attribute list, as libsecret requires.
    static const SecretSchema instance = [] {
        SecretSchema s{};
        s.name = "app.ondral.GenericPassword";
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
        s.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
        s.attributes[2] = {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    return &instance;
}

// The deleters let unique_ptr free the GError and the SecretValue on every return path.
struct ErrorDeleter {
    void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorDeleter>;

struct ValueDeleter {
    void operator()(SecretValue* value) const { secret_value_unref(value); }
};

// A locked collection or a cancelled call counts as denied. Other D-Bus or I/O errors mean the
// service cannot be reached. A null error, as store() passes when it fails without one, counts as
// failed.
KeychainStatus statusOf(const ErrorPtr& error)
{
    if (!error)
        return {KeychainStatus::kFailed, QStringLiteral("The secret store failed without a reason")};
    const QString message = QString::fromUtf8(error->message);
    if ((error->domain == SECRET_ERROR && error->code == SECRET_ERROR_IS_LOCKED) ||
        g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED))
        return {KeychainStatus::kDenied, message};
    if (error->domain == G_DBUS_ERROR || error->domain == G_IO_ERROR)
        return {KeychainStatus::kUnavailable, message};
    return {KeychainStatus::kFailed, message};
}

}  // namespace

Keychain::Lookup SecretServiceKeychain::find(const QString& service, const QString& account) const
{
    const QByteArray s = service.toUtf8();
    const QByteArray a = account.toUtf8();
    GError* raw = nullptr;
    // The attribute name/value pairs end with a null char*, cast so that the right type passes
    // through the variadic call.
    std::unique_ptr<SecretValue, ValueDeleter> value(secret_password_lookup_binary_sync(
        schema(), nullptr, &raw, "service", s.constData(), "account", a.constData(), static_cast<char*>(nullptr)));
    const ErrorPtr error(raw);
    if (error)
        return {statusOf(error), {}};
    // No error and no value means no item matched both attributes.
    if (!value)
        return {{KeychainStatus::kItemNotFound, QStringLiteral("No such item")}, {}};
    gsize length = 0;
    const gchar* bytes = secret_value_get(value.get(), &length);
    // The bytes are copied out before the value is released at scope end. The length is used
    // rather than a terminating NUL, so secrets that hold zero bytes come back whole.
    return {{}, QByteArray(bytes, static_cast<qsizetype>(length))};
}

KeychainStatus SecretServiceKeychain::store(const QString& service, const QString& account, const QByteArray& secret)
{
    const QByteArray s = service.toUtf8();
    const QByteArray a = account.toUtf8();
    // The label is what keyring tools show, for example "me (mail)" for account "me" and service
    // "mail".
    const QByteArray label = QStringLiteral("%1 (%2)").arg(account, service).toUtf8();
    std::unique_ptr<SecretValue, ValueDeleter> value(
        secret_value_new(secret.constData(), secret.size(), "application/octet-stream"));
    GError* raw = nullptr;
    const gboolean stored =
        secret_password_store_binary_sync(schema(), SECRET_COLLECTION_DEFAULT, label.constData(), value.get(), nullptr,
                                          &raw, "service", s.constData(), "account", a.constData(), static_cast<char*>(nullptr));
    const ErrorPtr error(raw);
    // The returned flag decides success; a failure without an error gives the fixed "without a
    // reason" status.
    return stored ? KeychainStatus{} : statusOf(error);
}

KeychainStatus SecretServiceKeychain::remove(const QString& service, const QString& account)
{
    const QByteArray s = service.toUtf8();
    const QByteArray a = account.toUtf8();
    GError* raw = nullptr;
    const gboolean removed = secret_password_clear_sync(schema(), nullptr, &raw, "service", s.constData(), "account",
                                                        a.constData(), static_cast<char*>(nullptr));
    const ErrorPtr error(raw);
    if (error)
        return statusOf(error);
    // The clear call returns FALSE without an error when nothing matched.
    if (!removed)
        return {KeychainStatus::kItemNotFound, QStringLiteral("No such item")};
    return {};
}

Keychain& Keychain::system()
{
    // One instance for the whole process, made on the first call.
    static SecretServiceKeychain keychain;
    return keychain;
}

}  // namespace ondral::platform
