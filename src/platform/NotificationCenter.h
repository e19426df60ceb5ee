#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>

namespace ondral::platform {

struct Notification {
    QString name;
    QVariantMap userInfo;
};

// Named application notifications. A post on the main thread reaches every
// observer synchronously; a post from another thread is delivered on the main
// thread. Observers are tied to a context object and go away with it.
class NotificationCenter : public QObject {
    Q_OBJECT
public:
    using Observer = std::function<void(const Notification&)>;

    explicit NotificationCenter(QObject* parent = nullptr);

    // The process-wide default centre.
    static NotificationCenter& defaultCenter();

    void post(const QString& name, const QVariantMap& userInfo = {});
    // Calls `observer` for every notification of `name` until `context` is destroyed
    // or the returned connection is disconnected.
    QMetaObject::Connection observe(const QString& name, const QObject* context, Observer observer);

signals:
    void posted(const ondral::platform::Notification& notification);
};

}  // namespace ondral::platform
