/*
 * Reads this build's update settings from the bundle into an UpdateFeed, keeping a feed or
 * changelog URL only when it passes its check and logging any it drops, and reads the running
 * version texts from the bundle information. A missing setting simply leaves its field empty.
 */
#include "update/UpdateFeed.h"

#include "core/HTTPEndpoint.h"
#include "core/Logging.h"
#include "platform/Bundle.h"

namespace ondral {

namespace {

void logIgnored(const QString& key, const QString& value, const char* why)
{
    // Logs, as an error, the key, the value and what that value is not.
    AppLogger::log(LogLevel::Error, LogCategory::Updates,
                   QStringLiteral("%1 \"%2\" is ignored: it is not %3").arg(key, value, QLatin1String(why)));
}

}  // namespace

UpdateFeed UpdateFeed::fromBundle(const platform::Bundle& bundle)
{
    UpdateFeed feed;
    if (const std::optional<QString> text = bundle.buildSetting(kFeedURLKey)) {
        // StrictMode makes a malformed text an invalid URL, so it is dropped here rather than
        // being repaired.
        const QUrl url(*text, QUrl::StrictMode);
        // The manifest decides what gets downloaded: it is only ever fetched over https.
        if (url.isValid() && url.scheme() == QStringLiteral("https") && !url.host().isEmpty())
            feed.feedURL = url;
        else
            logIgnored(kFeedURLKey, *text, "an https URL with a host");
    }
    // A missing key leaves publicKey empty, and the header says signatures then go unchecked.
    feed.publicKey = bundle.buildSetting(kPublicKeyKey).value_or(QString());
    if (const std::optional<QString> text = bundle.buildSetting(kChangelogURLKey)) {
        // Unlike the feed, the changelog may also be plain http, as long as isHttpURL accepts it.
        if (isHttpURL(QUrl(*text, QUrl::StrictMode)))
            feed.changelogURL = *text;
        else
            logIgnored(kChangelogURLKey, *text, "an http(s) URL with a host");
    }
    return feed;
}

ApplicationVersion ApplicationVersion::fromBundle(const platform::Bundle& bundle)
{
    return {bundle.infoText(QStringLiteral("CFBundleShortVersionString")),
            bundle.infoText(QStringLiteral("CFBundleVersion"))};
}

}  // namespace ondral
