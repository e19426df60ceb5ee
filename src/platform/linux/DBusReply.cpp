#include "platform/linux/DBusReply.h"

#include <QDBusPendingCallWatcher>
#include <QPromise>

#include <memory>

namespace ondral::platform {

QFuture<QDBusMessage> dbusReply(const QDBusPendingCall& call)
{
    // A call that could not be sent (no bus, say) comes back finished with its
    // error, and a watcher would wait for a signal that never comes.
    if (call.isFinished())
        return QtFuture::makeReadyFuture(call.reply());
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
