#pragma once

#include "platform/MediaPlayers.h"

#include <QMap>
#include <QPromise>

#include <functional>
#include <memory>
#include <vector>

namespace ondral::platform::fake {

// Players in memory, each with an MPRIS-like status ("Playing", "Paused",
// "Stopped"). With `holdReplies` set, answers wait until release() — as a
// slow bus would make them.
class FakeMediaPlayers final : public MediaPlayers {
public:
    QFuture<QStringList> pausePlaying() override;
    QFuture<QStringList> resumePaused(const QStringList& players) override;

    // Answers every request held so far, in order.
    void release();
    qsizetype heldCount() const { return static_cast<qsizetype>(held_.size()); }

    QMap<QString, QString> statuses;
    QStringList calls;  // "Pause <player>" and "Play <player>", in order
    bool holdReplies = false;

private:
    QFuture<QStringList> answer(std::function<QStringList()> work);

    std::vector<std::function<void()>> held_;
};

}  // namespace ondral::platform::fake
