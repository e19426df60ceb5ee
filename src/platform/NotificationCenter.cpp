/*
 * Delivers named notifications through one Qt signal. post() emits directly on the centre's thread
 * and queues the emission there from any other thread. observe() connects a lambda that filters by
 * name and runs in the context object's thread. The default centre is created once, moved to the
 * application's thread and never deleted.
 */
#include "platform/NotificationCenter.h"

#include <QCoreApplication>
#include <QThread>

namespace ondral::platform {

NotificationCenter::NotificationCenter(QObject* parent) : QObject(parent) {}

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter* center = [] {
        auto* c = new NotificationCenter;  // lives until exit, like the application
        // With no application yet, the centre stays on the thread that first asked for it.
        if (auto* app = QCoreApplication::instance())
            c->moveToThread(app->thread());
        return c;
    }();
    return *center;
}

void NotificationCenter::post(const QString& name, const QVariantMap& userInfo)
{
    Notification notification{name, userInfo};
    if (QThread::currentThread() == thread()) {
        emit posted(notification);
        return;
    }
    // The notification is captured by value, so the caller's arguments need not outlive the call.
    QMetaObject::invokeMethod(this, [this, notification] { emit posted(notification); }, Qt::QueuedConnection);
}

QMetaObject::Connection NotificationCenter::observe(const QString& name, const QObject* context, Observer observer)
{
    return connect(this, &NotificationCenter::posted, context,
                   [name, observer = std::move(observer)](const Notification& notification) {
                       // Every observer receives every post, and names that do not match are
                       // dropped here.
                       if (notification.name == name)
                           observer(notification);
                   });
}

}  // namespace ondral::platform
