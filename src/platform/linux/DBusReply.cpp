#include "platform/linux/DBusReply.h"

#include <QDBusPendingCallWatcher>
#include <QPromise>

#include <memory>

namespace ondral::platform {

QFuture<QDBusMessage> dbusReply(const QDBusPendingCall& call)
{
    auto promise = std::make_shared<QPromise<QDBusMessage>>();
    QFuture<QDBusMessage> future = promise->future();
    promise->start();
    auto* watcher = new QDBusPendingCallWatcher(call);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [promise](QDBusPendingCallWatcher* w) {
        promise->addResult(w->reply());
        promise->finish();
        w->deleteLater();
    });
    return future;
}

}  // namespace ondral::platform
