#pragma once

#include <QFuture>
#include <QStringList>

namespace ondral::platform {

// The media players of the desktop session, each known by a name. Main thread only.
// Neither operation fails: a player that does not answer counts as one not in
// the state asked for (and is logged).
class MediaPlayers {
public:
    virtual ~MediaPlayers() = default;

    // Pauses every player that is playing now; yields the ones it paused.
    virtual QFuture<QStringList> pausePlaying() = 0;
    // Plays those of `players` that are still paused (the user may have stopped
    // or started one meanwhile); yields the ones it resumed.
    virtual QFuture<QStringList> resumePaused(const QStringList& players) = 0;

    // MPRIS players on the session bus.
    static MediaPlayers& session();
};

}  // namespace ondral::platform
