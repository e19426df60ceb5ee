/*
 * Queues pause and resume requests to the session's media players and runs them one at a time.
 * Each call checks the setting and pushes a step; runNext starts the front step and chains the
 * next one off that step's future. Pause steps add the players reported as paused to paused_, and
 * resume steps take that list and empty it before asking those players to play again.
 */
#include "dictation/MediaController.h"

#include "core/AppSettings.h"
#include "core/Logging.h"
#include "platform/MediaPlayers.h"

#include <QFuture>

namespace ondral {

MediaController::MediaController(AppSettings& settings, QObject* parent)
    : MediaController(platform::MediaPlayers::session(), settings, parent)
{
}

MediaController::MediaController(platform::MediaPlayers& players, AppSettings& settings, QObject* parent)
    : QObject(parent), players_(players), settings_(settings)
{
}

void MediaController::pause()
{
    if (!settings_.pauseMediaDuringRecording())
        return;
    enqueue([this] {
        // The continuation runs in this object's context, and players already listed are skipped,
        // so two pauses in a row list a player only once.
        return players_.pausePlaying().then(this, [this](const QStringList& paused) {
            for (const QString& player : paused) {
                if (!paused_.contains(player))
                    paused_ << player;
            }
        });
    });
    AppLogger::log(LogLevel::Debug, LogCategory::Transcription, QStringLiteral("Media paused"));
}

void MediaController::resume()
{
    if (!settings_.pauseMediaDuringRecording())
        return;
    enqueue([this] {
        // paused_ is read when the step runs, not when resume() is called, so a pause queued
        // before it has already filled the list.
        const QStringList players = std::exchange(paused_, {});
        if (players.isEmpty())
            return QtFuture::makeReadyFuture();
        return players_.resumePaused(players).then([](const QStringList&) {});
    });
    AppLogger::log(LogLevel::Debug, LogCategory::Transcription, QStringLiteral("Media resumed"));
}

void MediaController::enqueue(Step step)
{
    steps_.push_back(std::move(step));
    if (!running_)
        runNext();
}

void MediaController::runNext()
{
    if (steps_.empty()) {
        running_ = false;
        emit idle();
        return;
    }
    running_ = true;
    const Step step = std::move(steps_.front());
    steps_.pop_front();
    // Runs also when a request failed, so one bad answer never stalls the queue.
    step().then(this, [this](const QFuture<void>&) { runNext(); });
}

}  // namespace ondral
