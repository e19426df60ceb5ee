/*
 * Declares a player that exports the MPRIS player interface on its own named session-bus
 * connection, so code under test sees it as a separate bus peer. The constructor first registers
 * the object at the standard MPRIS path and then claims a bus name; published() reports whether
 * both steps worked. Pause and Play record each call and change PlaybackStatus, which the bus
 * reads through the property. A hung player records Pause but never replies. The destructor
 * releases the name, the object and the connection.
 */
#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QStringList>

namespace ondral::test {

// An MPRIS player served by this process on a bus connection of its own, as
// another application would serve it. A hung player never answers Pause.
class FakeMprisPlayer : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)

public:
    // The connection name comes from the player name, so each player needs a distinct name to get
    // its own connection.
    FakeMprisPlayer(const QString& name, QString status, bool hung = false)
        : busName_(QStringLiteral("org.mpris.MediaPlayer2.") + name), status_(std::move(status)), hung_(hung),
          connection_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-player-") + name))
    {
        // Because of the &&, no bus name is claimed if the object could not be registered.
        published_ = connection_.registerObject(QStringLiteral("/org/mpris/MediaPlayer2"), this,
                                                QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties) &&
                     connection_.registerService(busName_);
    }

    ~FakeMprisPlayer() override
    {
        connection_.unregisterService(busName_);
        connection_.unregisterObject(QStringLiteral("/org/mpris/MediaPlayer2"));
        // Closing the connection by name lets a later player with the same name, as in the swap
        // test, open a fresh connection.
        QDBusConnection::disconnectFromBus(connection_.name());
    }

    bool published() const { return published_; }
    QString busName() const { return busName_; }
    QString playbackStatus() const { return status_; }
    QStringList calls;

public slots:
    void Pause()
    {
        calls << QStringLiteral("Pause");
        if (hung_) {
            // With a delayed reply QtDBus sends no automatic answer, and none is ever sent, so the
            // caller waits until its own timeout; the status stays unchanged.
            setDelayedReply(true);
            return;
        }
        status_ = QStringLiteral("Paused");
    }

    void Play()
    {
        calls << QStringLiteral("Play");
        status_ = QStringLiteral("Playing");
    }

private:
    QString busName_;
    QString status_;
    bool hung_;
    QDBusConnection connection_;
    // Stays false unless both registrations in the constructor succeed.
    bool published_ = false;
};

}  // namespace ondral::test
