/*
 * Pauses the MPRIS players on a bus that are playing, and later resumes those it paused.
 * pausePlaying lists the bus names, keeps those with the MPRIS prefix and hands them to change().
 * For each player, change() asks for the owner, then the playback status, then calls the method,
 * each as an asynchronous call bounded by the timeout. Paused players are kept in pausedOwners_
 * with their owner's unique name; resumePaused takes them out and resumes only players still owned
 * by the same connection. Results come back in the order the names were given.
 */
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

const QString kBus = QStringLiteral("org.freedesktop.DBus");
const QString kBusPath = QStringLiteral("/org/freedesktop/DBus");
const QString kNamePrefix = QStringLiteral("org.mpris.MediaPlayer2.");
const QString kObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

// Logs a failed reply with the player and the step that failed; callers treat true as "skip this
// player".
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
        QDBusMessage::createMethodCall(kBus, kBusPath, kBus, QStringLiteral("ListNames"));
    // A failed ListNames still leads to change() with an empty list, so the returned future
    // resolves, to an empty list in that case.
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
            return change(players, QStringLiteral("Playing"), QStringLiteral("Pause"),
                          [](const QString&, const QString&) { return true; });
        })
        .unwrap()
        .then([this](const QList<Player>& paused) {
            QStringList names;
            for (const Player& player : paused) {
                // Kept for resumePaused; pausing the same name again replaces its stored owner.
                pausedOwners_.insert(player.name, player.owner);
                names << player.name;
            }
            return names;
        });
}

QFuture<QStringList> MprisMediaPlayers::resumePaused(const QStringList& players)
{
    // Only the very connection that was paused: a name can pass to another
    // player once its owner has quit.
    QHash<QString, QString> owners;
    // take() removes each name from the map, so one pause allows at most one resume. A name never
    // paused here is stored with an empty owner and is refused once a real owner is returned.
    for (const QString& name : players)
        owners.insert(name, pausedOwners_.take(name));
    return change(players, QStringLiteral("Paused"), QStringLiteral("Play"),
                  [owners](const QString& name, const QString& owner) {
                      if (owners.value(name) == owner)
                          return true;
                      qCInfo(lcMedia) << "Media player" << name << "has another owner now; not resumed";
                      return false;
                  })
        .then([](const QList<Player>& resumed) {
            QStringList names;
            for (const Player& player : resumed)
                names << player.name;
            return names;
        });
}

QFuture<QList<MprisMediaPlayers::Player>> MprisMediaPlayers::change(const QStringList& players, const QString& from,
                                                                    const QString& method, OwnerCheck accepts)
{
    // Shared by every callback chain of one call. outstanding counts the chains plus one for
    // setup, and done() resolves the promise when the count reaches zero.
    struct Run {
        QPromise<QList<Player>> promise;
        QStringList order;      // the players asked, in order
        QList<Player> changed;  // the players `method` succeeded on
        qsizetype outstanding = 0;

        void done()
        {
            if (--outstanding > 0)
                return;
            // Replies may arrive in any order, so the successes are rearranged to follow the order
            // the players were asked in.
            QList<Player> inOrder;
            for (const QString& name : order) {
                for (const Player& player : changed) {
                    if (player.name == name)
                        inOrder << player;
                }
            }
            promise.addResult(inOrder);
            promise.finish();
        }
    };
    auto run = std::make_shared<Run>();
    QFuture<QList<Player>> future = run->promise.future();
    run->promise.start();
    run->order = players;
    // Two players give 3: the end of each chain and the final done() below take one each, and
    // whichever comes last finishes the promise. With no players, only the final done() runs,
    // taking the count from 1 to 0.
    run->outstanding = players.size() + 1;  // one for setting up, so an empty list finishes too

    for (const QString& player : players) {
        QDBusMessage getOwner = QDBusMessage::createMethodCall(kBus, kBusPath, kBus, QStringLiteral("GetNameOwner"));
        getOwner << player;
        dbusReply(connection_.asyncCall(getOwner, timeoutMs_)).then([=, this](const QDBusMessage& ownerReply) {
            const QString owner = ownerReply.arguments().value(0).toString();
            // A failed owner lookup and an owner the check refuses both end this player's chain
            // with no change.
            if (isError(ownerReply, player, "owner") || !accepts(player, owner)) {
                run->done();
                return;
            }
            // The owner's unique name is asked from here on: whoever takes the
            // name meanwhile is left alone.
            QDBusMessage get = QDBusMessage::createMethodCall(owner, kObjectPath,
                                                              QStringLiteral("org.freedesktop.DBus.Properties"),
                                                              QStringLiteral("Get"));
            get << kPlayerInterface << QStringLiteral("PlaybackStatus");
            dbusReply(connection_.asyncCall(get, timeoutMs_)).then([=, this](const QDBusMessage& status) {
                if (isError(status, player, "status") ||
                    status.arguments().value(0).value<QDBusVariant>().variant().toString() != from) {
                    run->done();
                    return;
                }
                const QDBusMessage call = QDBusMessage::createMethodCall(owner, kObjectPath, kPlayerInterface, method);
                dbusReply(connection_.asyncCall(call, timeoutMs_)).then([=](const QDBusMessage& reply) {
                    if (!isError(reply, player, qPrintable(method)))
                        run->changed << Player{player, owner};
                    run->done();
                });
            });
        });
    }
    // Drops the setup count only after every chain has been started.
    run->done();
    return future;
}

}  // namespace ondral::platform
