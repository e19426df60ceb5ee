#pragma once

#include "dictation/SessionBus.h"

#include <QDBusMessage>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <map>

namespace ondral::test {

// A notification server of the test's own on the session bus: keeps what
// would be on screen, replacing and closing notifications as asked.
class NotificationScreen : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    bool published() const { return name_.published(); }

    QStringList told;  // the summary of every notification, in order
    QStringList bodies;  // and its body
    std::map<uint, QString> shown;  // by id: the summary of each on screen
    std::map<uint, QStringList> offered;  // and its actions (key, label, key, label, ...)

public slots:
    QStringList GetCapabilities() { return {QStringLiteral("body"), QStringLiteral("actions")}; }
    uint Notify(const QString&, uint replacesId, const QString&, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap&, int)
    {
        told << summary;
        bodies << body;
        const uint id = shown.contains(replacesId) ? replacesId : ++lastId_;
        shown[id] = summary;
        offered[id] = actions;
        return id;
    }
    void CloseNotification(uint id)
    {
        shown.erase(id);
        offered.erase(id);
    }

public:
    // The user presses the action `action` of the notification `id`; it stays on screen.
    void press(uint id, const QString& action)
    {
        QDBusMessage signal = QDBusMessage::createSignal(NotificationServiceName::kPath,
                                                         NotificationServiceName::kService,
                                                         QStringLiteral("ActionInvoked"));
        signal << id << action;
        name_.connection().send(signal);
    }
    // The id of the notification on screen with `summary`; 0 when there is none.
    uint shownAs(const QString& summary) const
    {
        for (const auto& [id, shownSummary] : shown) {
            if (shownSummary == summary)
                return id;
        }
        return 0;
    }

private:
    uint lastId_ = 0;
    NotificationServiceName name_{this, QStringLiteral("notification-screen")};
};

}  // namespace ondral::test
