#include "core/ServiceConfig.h"

#include "core/HTTPEndpoint.h"
#include "core/Logging.h"
#include "platform/Bundle.h"

#include <QUrl>

namespace ondral {

namespace {

// The entry under `key` when it is a filled-in text.
std::optional<QString> bundleText(const platform::Bundle* bundle, const QString& key)
{
    return bundle ? bundle->buildSetting(key) : std::nullopt;
}

}  // namespace

ServiceConfig::ServiceConfig(const platform::Bundle* bundle) : bundle_(bundle) {}

const ServiceConfig& ServiceConfig::standard()
{
    static const ServiceConfig config(&platform::Bundle::main());
    return config;
}

QString ServiceConfig::supabaseURL() const
{
    const std::optional<QString> url = bundleText(bundle_, QStringLiteral("SUPABASE_URL"));
    if (!url)
        return kPlaceholderURL;
    if (!isHttpURL(QUrl(*url, QUrl::StrictMode))) {
        AppLogger::log(LogLevel::Warning, LogCategory::App, [&] {
            return QStringLiteral("SUPABASE_URL \"%1\" is not an http(s) URL with a host; using the placeholder").arg(*url);
        });
        return kPlaceholderURL;
    }
    return *url;
}

std::optional<QString> ServiceConfig::malformedSupabaseURL() const
{
    const std::optional<QString> url = bundleText(bundle_, QStringLiteral("SUPABASE_URL"));
    if (!url || isHttpURL(QUrl(*url, QUrl::StrictMode)))
        return std::nullopt;
    return url;
}

QString ServiceConfig::supabaseAnonKey() const
{
    return bundleText(bundle_, QStringLiteral("SUPABASE_ANON_KEY")).value_or(kPlaceholderAnonKey);
}

}  // namespace ondral
