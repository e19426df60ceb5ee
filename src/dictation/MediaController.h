#pragma once

#include <QFuture>
#include <QObject>
#include <QStringList>

#include <deque>
#include <functional>

namespace ondral {

class AppSettings;

namespace platform {
class MediaPlayers;
}

// Keeps media quiet while the user dictates. pause() pauses the players that
// are playing and remembers them; resume() plays exactly those again (one the
// user stopped meanwhile stays stopped). A player that was not playing is never
// touched. Both act only while "pauseMediaDuringRecording" is on at the call,
// and log "Media paused" / "Media resumed".
//
// Both return at once; the players are asked in the background, one request
// after the other, so a resume that follows a pause still in flight resumes
// what that pause paused. Main thread only; the process has one instance,
// shared by every coordinator.
class MediaController : public QObject {
    Q_OBJECT
public:
    // The MPRIS players of the session bus.
    explicit MediaController(AppSettings& settings, QObject* parent = nullptr);
    MediaController(platform::MediaPlayers& players, AppSettings& settings, QObject* parent = nullptr);

    void pause();
    void resume();

    // The players paused here and not yet resumed.
    QStringList pausedPlayers() const { return paused_; }
    // Whether a request is still with the players.
    bool isBusy() const { return running_; }

signals:
    // Every request has been answered (or given up on).
    void idle();

private:
    using Step = std::function<QFuture<void>()>;
    void enqueue(Step step);
    void runNext();

    platform::MediaPlayers& players_;
    AppSettings& settings_;
    QStringList paused_;
    std::deque<Step> steps_;
    bool running_ = false;
};

}  // namespace ondral
