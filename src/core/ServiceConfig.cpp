/*
 * Reads the backend URL and anonymous key from the bundle's build settings on each call. When an
 * entry is absent or unusable, it falls back to the placeholders and logs a warning for a rejected
 * filled-in entry. The malformed and unsendable queries apply the same checks as the getters but
 * report why instead of substituting. unconfiguredReason combines the bundle's own problems with
 * the unsendable-key check.
 */
#include "core/ServiceConfig.h"

#include "core/HTTPEndpoint.h"
#include "core/Logging.h"
#include "core/ShownText.h"
#include "platform/Bundle.h"

#include <QUrl>

namespace ondral {

namespace {

const QString kURLKey = QStringLiteral("SUPABASE_URL");
const QString kAnonKeyKey = QStringLiteral("SUPABASE_ANON_KEY");

// The entry under `key` when it is a filled-in text.
std::optional<QString> bundleText(const platform::Bundle* bundle, const QString& key)
{
    // A null bundle reads as having no entry, so the methods below can dereference bundle_ once
    // this has given a value.
    return bundle ? bundle->buildSetting(key) : std::nullopt;
}

}  // namespace

ServiceConfig::ServiceConfig(const platform::Bundle* bundle) : bundle_(bundle) {}

const ServiceConfig& ServiceConfig::standard()
{
    // Built once on first call from the main bundle, then shared for the rest of the program.
    static const ServiceConfig config(&platform::Bundle::main());
    return config;
}

QString ServiceConfig::supabaseURL() const
{
    const std::optional<QString> url = bundleText(bundle_, kURLKey);
    if (!url)
        return kPlaceholderURL;
    // StrictMode leaves a value with invalid characters invalid instead of correcting it, so such
    // a value fails this check.
    if (!isHttpURL(QUrl(*url, QUrl::StrictMode))) {
        AppLogger::log(LogLevel::Warning, LogCategory::App, [&] {
            return QStringLiteral("SUPABASE_URL %1 is not an http(s) URL with a host; using the placeholder")
                .arg(visiblyQuoted(*url));
        });
        return kPlaceholderURL;
    }
    return *url;
}

std::optional<QString> ServiceConfig::malformedSupabaseURL() const
{
    const std::optional<QString> url = bundleText(bundle_, kURLKey);
    if (!url || isHttpURL(QUrl(*url, QUrl::StrictMode)))
        return std::nullopt;
    // bundle_ cannot be null here: bundleText gives a value only from a bundle.
    return QStringLiteral("\"%1\" in %2 is not an http(s) URL with a host: %3")
        .arg(kURLKey, bundle_->source(), visiblyQuoted(*url));
}

QString ServiceConfig::supabaseAnonKey() const
{
    const std::optional<QString> key = bundleText(bundle_, kAnonKeyKey);
    if (!key)
        return kPlaceholderAnonKey;
    // A control character would end the request header field early, so the key is replaced rather
    // than sent.
    if (holdsControlCharacter(*key)) {
        AppLogger::log(LogLevel::Warning, LogCategory::App,
                       QStringLiteral("SUPABASE_ANON_KEY holds a line break or another control character; "
                                      "using the placeholder"));
        return kPlaceholderAnonKey;
    }
    return *key;
}

std::optional<QString> ServiceConfig::unconfiguredReason() const
{
    // The checks run in order: no bundle, then the bundle's own problem, then each entry's problem
    // with the URL before the key. The first one found is the reason.
    if (!bundle_)
        return QStringLiteral("Ondral has no bundle information");
    if (const std::optional<QString>& problem = bundle_->problem())
        return bundle_->source() + QLatin1Char(' ') + *problem;
    for (const QString& key : {kURLKey, kAnonKeyKey}) {
        if (const std::optional<QString> problem = bundle_->buildSettingProblem(key))
            return QStringLiteral("\"%1\" in %2 %3").arg(key, bundle_->source(), *problem);
    }
    return unsendableAnonKey();
}

std::optional<QString> ServiceConfig::unsendableAnonKey() const
{
    const std::optional<QString> key = bundleText(bundle_, kAnonKeyKey);
    if (!key || !holdsControlCharacter(*key))
        return std::nullopt;
    return QStringLiteral("\"%1\" in %2 holds a line break or another control character")
        .arg(kAnonKeyKey, bundle_->source());
}

}  // namespace ondral
