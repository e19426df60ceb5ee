#pragma once

#include "platform/MediaPlayers.h"

#include <QDBusConnection>
#include <QHash>

#include <chrono>
#include <functional>

namespace ondral::platform {

// Players that offer org.mpris.MediaPlayer2 on a bus, known by their bus
// names. A paused player is remembered with the connection that owned its
// name, and only that connection is resumed.
class MprisMediaPlayers final : public MediaPlayers {
public:
    // `callTimeout` bounds each call, so a player that hangs is given up on.
    explicit MprisMediaPlayers(QDBusConnection connection,
                               std::chrono::milliseconds callTimeout = std::chrono::milliseconds(1000));

    QFuture<QStringList> pausePlaying() override;
    QFuture<QStringList> resumePaused(const QStringList& players) override;

private:
    struct Player {
        QString name;
        QString owner;  // the unique name of the connection that owns `name`
    };
    using OwnerCheck = std::function<bool(const QString& name, const QString& owner)>;

    // Asks each player for its owner and status, and calls `method` on those
    // in status `from` whose owner `accepts`; yields those it changed.
    QFuture<QList<Player>> change(const QStringList& players, const QString& from, const QString& method,
                                  OwnerCheck accepts);

    QDBusConnection connection_;
    int timeoutMs_;
    // The owners of the players paused here and not yet resumed, by name.
    QHash<QString, QString> pausedOwners_;
};

}  // namespace ondral::platform
