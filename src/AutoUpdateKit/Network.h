#pragma once

#include <QUrl>

#include <chrono>

class QNetworkReply;

namespace AutoUpdateKit::detail {

// Whether the library may fetch `url`: https, or plain http to a loopback
// host when `allowLoopbackHttp` (a test option the application never sets).
bool isPermittedURL(const QUrl& url, bool allowLoopbackHttp);

// Throws unless the finished reply answered status 200 without a transport
// error. The status is read first: any other status (an HTTP error too) or a
// reply that is not HTTP is UpdateError::networkUnavailable; a transport
// failure or time-out is UpdateError::downloadFailed carrying it. Only for
// replies the caller did not abort itself: an aborted one counts as having
// had no data for `idleTimeout`.
void requireStatusOK(const QNetworkReply& reply, std::chrono::milliseconds idleTimeout);

}  // namespace AutoUpdateKit::detail
