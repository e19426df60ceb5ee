#pragma once

#include <QProcess>

#include <memory>

namespace ondral::test {

// Ends the player when it goes.
struct PlayerStop {
    void operator()(QProcess* player) const
    {
        player->kill();
        player->waitForFinished();
        delete player;
    }
};
using Player = std::unique_ptr<QProcess, PlayerStop>;

// The test services' virtual microphone hears their null sink "vsink", which
// renders only while something plays into it: silence is played into it at
// 10 ms latency while the player lives, as a real microphone delivers on its
// own clock. Nothing when there is no such sink.
inline Player playSilenceIntoTheTestSink()
{
    QProcess sinks;
    sinks.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")});
    if (!sinks.waitForFinished(5000) || !sinks.readAllStandardOutput().contains("vsink"))
        return {};
    Player player(new QProcess);
    player->start(QStringLiteral("pacat"),
                  {QStringLiteral("--playback"), QStringLiteral("--device=vsink"), QStringLiteral("--latency-msec=10"),
                   QStringLiteral("--format=s16le"), QStringLiteral("--rate=16000"), QStringLiteral("--channels=1"),
                   QStringLiteral("/dev/zero")});
    return player;
}

}  // namespace ondral::test
