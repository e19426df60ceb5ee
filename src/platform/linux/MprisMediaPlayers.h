#pragma once

#include "platform/MediaPlayers.h"

#include <QDBusConnection>

#include <chrono>

namespace ondral::platform {

// Players that offer org.mpris.MediaPlayer2 on a bus, known by their bus names.
class MprisMediaPlayers final : public MediaPlayers {
public:
    // `callTimeout` bounds each call, so a player that hangs is given up on.
    explicit MprisMediaPlayers(QDBusConnection connection,
                               std::chrono::milliseconds callTimeout = std::chrono::milliseconds(1000));

    QFuture<QStringList> pausePlaying() override;
    QFuture<QStringList> resumePaused(const QStringList& players) override;

private:
    // Asks each player for its status and calls `method` on those in status `from`.
    QFuture<QStringList> change(const QStringList& players, const QString& from, const QString& method);

    QDBusConnection connection_;
    int timeoutMs_;
};

}  // namespace ondral::platform
