// The installed bundle information file (Info.json), as the application reads
// it at start: its identity and the backend settings.
//
// What must hold: reading never throws; a file gives a dictionary or says why
// it gives none; an identifier that is used is a reverse-DNS name, so it can
// never lead a settings path out of its folder; every build setting is either
// filled in or says why not; and the backend configuration always yields an
// http(s) URL with a host and a key, and says it is unconfigured exactly when
// an entry is not filled in or the key could not go into a request header.

#include "FuzzSupport.h"

#include "core/HTTPEndpoint.h"
#include "core/ServiceConfig.h"
#include "core/ShownText.h"
#include "platform/Bundle.h"

#include <QUrl>

using ondral::ServiceConfig;
using ondral::fuzz::check;
using ondral::platform::Bundle;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const ondral::platform::ParsedBundleInfo parsed = ondral::platform::parseBundleInfo(ondral::fuzz::bytes(data, size));
    check(!parsed.problem || parsed.info.isEmpty(), "a file with a problem gave information");
    const Bundle bundle(parsed.info, QStringLiteral("/opt/Ondral/Info.json"), parsed.problem);

    if (const std::optional<QString> identifier = bundle.identifier()) {
        check(ondral::platform::isReverseDNSIdentifier(*identifier), "an identifier in use is not reverse-DNS");
        check(!identifier->contains(u'/') && !identifier->contains(QStringLiteral("..")) &&
                  !identifier->startsWith(u'.'),
              "an identifier in use can leave its folder");
    }

    const QStringList keys{QStringLiteral("SUPABASE_URL"), QStringLiteral("SUPABASE_ANON_KEY"),
                           QStringLiteral("UPDATE_FEED_URL"), QStringLiteral("CFBundleIdentifier")};
    bool configured = true;
    for (const QString& key : keys) {
        const std::optional<QString> value = bundle.buildSetting(key);
        check(value.has_value() != bundle.buildSettingProblem(key).has_value(),
              "a build setting is both filled in and not, or neither");
        check(!value || !value->isEmpty(), "a filled-in build setting is empty");
        if (key.startsWith(QStringLiteral("SUPABASE")))
            configured = configured && value.has_value();
        if (key == QStringLiteral("SUPABASE_ANON_KEY") && value)
            configured = configured && !ondral::holdsControlCharacter(*value);
    }

    const ServiceConfig config(&bundle);
    check(ondral::isHttpURL(QUrl(config.supabaseURL(), QUrl::StrictMode)), "the backend URL is no http(s) URL");
    check(!config.supabaseAnonKey().isEmpty(), "the anonymous key is empty");
    check(!ondral::holdsControlCharacter(config.supabaseAnonKey()), "the anonymous key can break a request header");
    check(config.unconfiguredReason().has_value() != configured, "unconfigured is said of a configured backend or not of an unconfigured one");
    check(!config.malformedSupabaseURL() || bundle.buildSetting(QStringLiteral("SUPABASE_URL")),
          "a URL that is not filled in counts as malformed");
    return 0;
}
