#pragma once

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QFuture>

namespace ondral::platform {

// The reply of an asynchronous D-Bus call as a future that finishes on the
// calling thread with the reply or error message; it never fails. A call
// that has already ended (one that could not be sent) gives a finished future.
QFuture<QDBusMessage> dbusReply(const QDBusPendingCall& call);

}  // namespace ondral::platform
