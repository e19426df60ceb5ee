#include "platform/linux/MprisMediaPlayers.h"

#include "platform/linux/DBusReply.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QLoggingCategory>
#include <QPromise>

#include <memory>

namespace ondral::platform {

namespace {

Q_LOGGING_CATEGORY(lcMedia, "app.ondral.platform.media")

const QString kNamePrefix = QStringLiteral("org.mpris.MediaPlayer2.");
const QString kObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

bool isError(const QDBusMessage& reply, const QString& player, const char* what)
{
    if (reply.type() != QDBusMessage::ErrorMessage)
        return false;
    qCWarning(lcMedia) << "Media player" << player << what << "failed:" << reply.errorName() << reply.errorMessage();
    return true;
}

}  // namespace

MediaPlayers& MediaPlayers::session()
{
    static MprisMediaPlayers players(QDBusConnection::sessionBus());
    return players;
}

MprisMediaPlayers::MprisMediaPlayers(QDBusConnection connection, std::chrono::milliseconds callTimeout)
    : connection_(std::move(connection)), timeoutMs_(static_cast<int>(callTimeout.count()))
{
}

QFuture<QStringList> MprisMediaPlayers::pausePlaying()
{
    const QDBusMessage listNames =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                       QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListNames"));
    return dbusReply(connection_.asyncCall(listNames, timeoutMs_))
        .then([this](const QDBusMessage& reply) {
            QStringList players;
            if (reply.type() == QDBusMessage::ErrorMessage) {
                qCWarning(lcMedia) << "Cannot list the media players:" << reply.errorName() << reply.errorMessage();
            } else {
                for (const QString& name : reply.arguments().value(0).toStringList()) {
                    if (name.startsWith(kNamePrefix))
                        players << name;
                }
            }
            return change(players, QStringLiteral("Playing"), QStringLiteral("Pause"));
        })
        .unwrap();
}

QFuture<QStringList> MprisMediaPlayers::resumePaused(const QStringList& players)
{
    return change(players, QStringLiteral("Paused"), QStringLiteral("Play"));
}

QFuture<QStringList> MprisMediaPlayers::change(const QStringList& players, const QString& from, const QString& method)
{
    struct Run {
        QPromise<QStringList> promise;
        QStringList order;    // the players asked, in order
        QStringList changed;  // the players `method` succeeded on
        qsizetype outstanding = 0;

        void done()
        {
            if (--outstanding > 0)
                return;
            QStringList inOrder;
            for (const QString& player : order) {
                if (changed.contains(player))
                    inOrder << player;
            }
            promise.addResult(inOrder);
            promise.finish();
        }
    };
    auto run = std::make_shared<Run>();
    QFuture<QStringList> future = run->promise.future();
    run->promise.start();
    run->order = players;
    run->outstanding = players.size() + 1;  // one for setting up, so an empty list finishes too

    for (const QString& player : players) {
        QDBusMessage get = QDBusMessage::createMethodCall(player, kObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("Get"));
        get << kPlayerInterface << QStringLiteral("PlaybackStatus");
        dbusReply(connection_.asyncCall(get, timeoutMs_)).then([this, run, player, from, method](const QDBusMessage& status) {
            if (isError(status, player, "status") ||
                status.arguments().value(0).value<QDBusVariant>().variant().toString() != from) {
                run->done();
                return;
            }
            const QDBusMessage call = QDBusMessage::createMethodCall(player, kObjectPath, kPlayerInterface, method);
            dbusReply(connection_.asyncCall(call, timeoutMs_)).then([run, player, method](const QDBusMessage& reply) {
                if (!isError(reply, player, qPrintable(method)))
                    run->changed << player;
                run->done();
            });
        });
    }
    run->done();
    return future;
}

}  // namespace ondral::platform
