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

void requireStatusOK(const QNetworkReply& reply)
{
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && status.toInt() != 200)
        throw UpdateError::networkUnavailable();
    if (reply.error() != QNetworkReply::NoError)
        throw UpdateError::downloadFailed(
            StepError(QStringLiteral("Network"), reply.error(), reply.errorString()));
    if (!status.isValid())
        throw UpdateError::networkUnavailable();
}

}  // namespace AutoUpdateKit::detail
