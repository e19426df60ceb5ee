/*
 * Holds two network checks: whether a URL may be fetched at all, and whether a finished reply
 * succeeded, with each failure mapped onto an UpdateError kind.
 */
#include "AutoUpdateKit/Network.h"

#include "AutoUpdateKit/UpdateError.h"

#include <QHostAddress>
#include <QNetworkReply>

namespace AutoUpdateKit::detail {

bool isPermittedURL(const QUrl& url, bool allowLoopbackHttp)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == u"https")
        return true;
    if (url.scheme() != u"http" || !allowLoopbackHttp)
        return false;
    const QString host = url.host();
    return host == u"localhost" || QHostAddress(host).isLoopback();
}

void requireStatusOK(const QNetworkReply& reply, std::chrono::milliseconds idleTimeout)
{
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A non-200 HTTP status wins over any transport error that came with it; for a time-out, an
    // idleTimeout of 30000 ms reads as "30 seconds" in the message.
    if (status.isValid() && status.toInt() != 200)
        throw UpdateError::networkUnavailable();
    // The network layer ends a transfer that stays idle too long as "canceled".
    if (reply.error() == QNetworkReply::OperationCanceledError)
        throw UpdateError::downloadFailed(StepError(QStringLiteral("Network"), QNetworkReply::TimeoutError,
                                                    QStringLiteral("No data arrived for %1 seconds")
                                                        .arg(static_cast<double>(idleTimeout.count()) / 1000.0)));
    // Any other transport error is passed on with Qt's error code and text.
    if (reply.error() != QNetworkReply::NoError)
        throw UpdateError::downloadFailed(
            StepError(QStringLiteral("Network"), reply.error(), reply.errorString()));
    // Reached with no error and no status: the reply was not HTTP, which also counts as
    // unavailable.
    if (!status.isValid())
        throw UpdateError::networkUnavailable();
}

}  // namespace AutoUpdateKit::detail
