/*
 * Fetches the update manifest over the network and applies the checker's rules to it. fetch issues
 * one GET, caps the body size and settles a shared QPromise when the reply finishes.
 * Rules::manifestFrom then tests status, decoding, system version and channel in that order, and a
 * per-call conclude step decides the result. The rules live in a shared const Rules object that
 * each reply's handler holds, so replies can finish after the checker is gone. SystemVersion turns
 * dotted version text into three numbers for the minimum-version test.
 */
#include "AutoUpdateKit/UpdateChecker.h"

#include "AutoUpdateKit/Futures.h"
#include "AutoUpdateKit/Json.h"
#include "AutoUpdateKit/Limits.h"
#include "AutoUpdateKit/Logging.h"
#include "AutoUpdateKit/Network.h"
#include "AutoUpdateKit/UpdateError.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSysInfo>

#include <array>

namespace AutoUpdateKit {

namespace {

// The numbers among the dot-separated pieces of `text`; pieces that are not numbers are skipped.
QList<qint64> dottedNumbers(const QString& text)
{
    QList<qint64> numbers;
    // Example: "22.04" gives {22, 4}; "rolling" gives an empty list.
    for (const QStringView piece : QStringView(text).split(u'.', Qt::SkipEmptyParts)) {
        if (const auto number = parseDecimalInteger(piece))
            numbers.append(*number);
    }
    return numbers;
}

}  // namespace

SystemVersion SystemVersion::current()
{
    return fromText(QSysInfo::productVersion(), QSysInfo::prettyProductName());
}

SystemVersion SystemVersion::fromText(const QString& version, const QString& description)
{
    const QList<qint64> numbers = dottedNumbers(version);
    // Missing numbers read as 0 through value(), so "22.04" becomes 22.4.0; known is false only
    // when no number was found.
    return {numbers.value(0), numbers.value(1), numbers.value(2), description, !numbers.isEmpty()};
}

UpdateChecker::UpdateChecker(UpdateConfiguration configuration, QNetworkAccessManager* network,
                             std::optional<Release> currentRelease, Options options)
    : rules_(std::make_shared<const Rules>(Rules{std::move(configuration),
                                                 currentRelease ? std::move(currentRelease) : Release::current(),
                                                 std::move(options)})),
      ownNetwork_(network ? nullptr : std::make_unique<QNetworkAccessManager>()),
      network_(network ? network : ownNetwork_.get())
{
}

// Defined here, where QNetworkAccessManager is a complete type, as unique_ptr's deleter needs.
UpdateChecker::~UpdateChecker() = default;

QFuture<std::optional<UpdateManifest>> UpdateChecker::checkForUpdates()
{
    // Without an installed release there is nothing to compare, so the future fails at once and no
    // request is sent.
    if (!rules_->currentRelease)
        return detail::failedFuture<std::optional<UpdateManifest>>(UpdateError::applicationNotFound());
    return fetch<std::optional<UpdateManifest>>(
        [](const Rules& rules, UpdateManifest manifest) -> std::optional<UpdateManifest> {
            // A manifest that passed manifestFrom but does not offer an update resolves to
            // nothing, not an error.
            if (!rules.isUpdateAvailable(*rules.currentRelease, manifest))
                return std::nullopt;
            return manifest;
        });
}

QFuture<UpdateManifest> UpdateChecker::fetchManifest()
{
    // Runs the same pipeline with no release comparison, so it works even when no installed
    // release was found.
    return fetch<UpdateManifest>([](const Rules&, UpdateManifest manifest) { return manifest; });
}

bool UpdateChecker::isUpdateAvailable(const Release& current, const UpdateManifest& manifest) const
{
    return rules_->isUpdateAvailable(current, manifest);
}

bool UpdateChecker::isSystemVersionSupported(const QString& minimumSystemVersion) const
{
    return rules_->isSystemVersionSupported(minimumSystemVersion);
}

template <typename T>
QFuture<T> UpdateChecker::fetch(std::function<T(const Rules&, UpdateManifest)> conclude)
{
    const QUrl& feedURL = rules_->configuration.feedURL;
    // The URL is checked on every fetch, so a refused feed fails each call with
    // invalidConfiguration instead of sending a request.
    if (!detail::isPermittedURL(feedURL, rules_->options.allowPlainHttpToLoopback)) {
        qCWarning(lcAutoUpdateKit) << "Refusing the feed URL" << feedURL << "(https is required)";
        return detail::failedFuture<T>(UpdateError::invalidConfiguration());
    }
    QNetworkRequest request(feedURL);
    // AlwaysNetwork skips the HTTP cache, so each check sees the feed as it is now. The transfer
    // timeout ends a transfer that stays idle for requestTimeout, which requireStatusOK then
    // reports as a time-out.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(static_cast<int>(rules_->options.requestTimeout.count()));
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("AutoUpdateKit/1.0"));
    QNetworkReply* reply = network_->get(request);

    // The promise is shared by the finished handler and outlives this call; cancelling aborts the
    // reply, whose finished signal still settles the promise.
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    QFuture<T> future = promise->future();
    detail::whenCanceled(future, reply, [reply] { reply->abort(); });
    // The reply keeps the body until it ends: stop one that grows past any manifest.
    auto tooLarge = std::make_shared<bool>(false);
    // Checked on each readyRead, since the body piles up unread until the reply finishes. The flag
    // lets the finished handler report the size instead of the cancellation that abort causes, and
    // it keeps abort from running twice.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, tooLarge] {
        if (!*tooLarge && reply->bytesAvailable() > kMaximumManifestSize) {
            *tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, reply,
                     [rules = rules_, reply, promise, tooLarge, conclude = std::move(conclude)] {
        // deleteLater rather than delete, because the reply is still emitting finished.
        reply->deleteLater();
        // A cancelled future gets no result or exception, but finish is still called so that
        // waiters are released.
        if (!promise->isCanceled()) {
            try {
                // The size test comes before manifestFrom, whose requireStatusOK would read this
                // abort as an idle time-out.
                if (*tooLarge)
                    throw UpdateError::downloadFailed(StepError::library(
                        -1, QStringLiteral("The update manifest is larger than %1 bytes").arg(kMaximumManifestSize)));
                promise->addResult(conclude(*rules, rules->manifestFrom(*reply)));
            } catch (...) {
                // Every failure, UpdateError or other, ends up in the future instead of escaping
                // the signal handler.
                promise->setException(std::current_exception());
            }
        }
        promise->finish();
    });
    return future;
}

UpdateManifest UpdateChecker::Rules::manifestFrom(QNetworkReply& reply) const
{
    // Status and transport errors are checked before decoding, so the body of an error reply is
    // never parsed as a manifest.
    detail::requireStatusOK(reply, options.requestTimeout);
    UpdateManifest manifest = [&] {
        try {
            return decodeUpdateManifest(reply.readAll());
        } catch (const CodingError& e) {
            // Decoding errors become downloadFailed, which keeps the CodingError with its member
            // path.
            throw UpdateError::downloadFailed(e);
        }
    }();
    // A manifest that needs a newer system fails as unsupportedSystemVersion, naming the running
    // system from the options.
    if (!isSystemVersionSupported(manifest.minimumSystemVersion))
        throw UpdateError::unsupportedSystemVersion(manifest.minimumSystemVersion,
                                                    options.systemVersion().description);
    // A different channel is refused unless prereleases are allowed, in which case any channel
    // passes; checkForUpdates then fails with noUpdateAvailable rather than resolving to nothing.
    if (manifest.channel != configuration.updateChannel && !configuration.allowPrerelease)
        throw UpdateError::noUpdateAvailable();
    return manifest;
}

bool UpdateChecker::Rules::isUpdateAvailable(const Release& current, const UpdateManifest& manifest) const
{
    if (!configuration.allowDowngrade) {
        // Only version and build number take part in operator<, so the date, identifier and path
        // are filler here.
        const Release offered{manifest.version, manifest.buildNumber, QDateTime::currentDateTimeUtc(),
                              current.bundleIdentifier, current.applicationPath};
        // With downgrades barred, anything not ranked strictly above the current release is
        // refused, including the same release.
        if (!(current < offered))
            return false;
    }
    // Example: current 1.9 build 5 against an offered 1.10 build 1 gives order -1, so an update;
    // 1.10 build 1 against 1.10 build 3 is decided by the build numbers.
    const int order = compareVersionTexts(current.version, manifest.version);
    if (order < 0)
        return true;
    if (order == 0)
        return current.buildNumber < manifest.buildNumber;
    // An older version text counts only when downgrades are allowed; without them, a case with
    // order > 0 was already refused above.
    return configuration.allowDowngrade;
}

bool UpdateChecker::Rules::isSystemVersionSupported(const QString& minimumSystemVersion) const
{
    const QList<qint64> required = dottedNumbers(minimumSystemVersion);
    // A minimum with no numbers, empty or text only, sets no limit.
    if (required.isEmpty())
        return true;
    const SystemVersion running = options.systemVersion();
    if (!running.known) {
        // Refusing would keep such a system from ever updating.
        qCInfo(lcAutoUpdateKit).noquote() << "The version of" << running.description
                                          << "is unknown; the release's minimum system version" << minimumSystemVersion
                                          << "is not checked";
        return true;
    }
    const std::array<qint64, 3> have{running.major, running.minor, running.patch};
    // Absent parts count as 0, and std::array compares lexicographically: on 22.04, a minimum of
    // "22.10" gives {22,4,0} < {22,10,0} and fails, while "22" passes.
    const std::array<qint64, 3> need{required.value(0), required.value(1), required.value(2)};
    return have >= need;
}

}  // namespace AutoUpdateKit
