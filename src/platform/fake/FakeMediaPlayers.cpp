/*
 * Fakes media-player control over an in-memory map of statuses. pausePlaying() turns every
 * "Playing" player to "Paused", and resumePaused() turns the named "Paused" players back; both log
 * each change in calls. Each request goes through answer(), which runs the work at once or queues
 * it until release(). Work runs when its reply runs, so queued work sees the statuses at release
 * time.
 */
#include "platform/fake/FakeMediaPlayers.h"

namespace ondral::platform::fake {

QFuture<QStringList> FakeMediaPlayers::pausePlaying()
{
    return answer([this] {
        QStringList paused;
        // A mutable iterator lets the status change in place; QMap walks the players in key order,
        // so calls and the result follow that order.
        for (auto it = statuses.begin(); it != statuses.end(); ++it) {
            if (it.value() == QLatin1String("Playing")) {
                it.value() = QStringLiteral("Paused");
                calls << QStringLiteral("Pause ") + it.key();
                paused << it.key();
            }
        }
        return paused;
    });
}

QFuture<QStringList> FakeMediaPlayers::resumePaused(const QStringList& players)
{
    // players is captured by value because a held reply may run after the caller's list is gone.
    return answer([this, players] {
        QStringList resumed;
        for (const QString& player : players) {
            // value() gives an empty string for an unknown player, so unknown names and players no
            // longer "Paused" are skipped.
            if (statuses.value(player) == QLatin1String("Paused")) {
                statuses[player] = QStringLiteral("Playing");
                calls << QStringLiteral("Play ") + player;
                resumed << player;
            }
        }
        return resumed;
    });
}

void FakeMediaPlayers::release()
{
    // held_ is emptied before the replies run, so a reply that makes a new held request queues it
    // for the next release() rather than into the list being walked.
    auto held = std::exchange(held_, {});
    for (auto& reply : held)
        reply();
}

QFuture<QStringList> FakeMediaPlayers::answer(std::function<QStringList()> work)
{
    // The promise is shared because the reply lambda must be copyable to sit in a std::function,
    // and QPromise cannot be copied.
    auto promise = std::make_shared<QPromise<QStringList>>();
    promise->start();
    auto reply = [promise, work = std::move(work)] {
        promise->addResult(work());
        promise->finish();
    };
    QFuture<QStringList> future = promise->future();
    if (holdReplies)
        held_.push_back(std::move(reply));
    else
        reply();
    return future;
}

}  // namespace ondral::platform::fake
