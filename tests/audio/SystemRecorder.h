#pragma once

#include "audio/AudioDeviceManager.h"
#include "audio/AudioRecorder.h"
#include "core/AppSettings.h"
#include "platform/Clock.h"
#include "platform/InMemoryUserDefaults.h"
#include "platform/fake/FakeLoginItems.h"
#include "platform/fake/RecordingUserNotificationCenter.h"
#include "platform/linux/FfmpegAudioFileWriter.h"
#include "platform/linux/PulseAudioCaptureSource.h"
#include "platform/linux/PulseAudioDeviceProvider.h"
#include "platform/linux/PulseAudioMicrophoneAccess.h"

#include <QProcess>

#include <memory>

namespace ondral::test {

// The application's recorder on the sound server this process reaches: the
// server's capture (or `capture`, which may wrap it) and FFmpeg's encoder, the
// server's input `inputId` selected when it is listed (else the default),
// the system clock and the main loop. Notifications are kept, not shown.
struct SystemRecorder {
    SystemRecorder(const QString& folder, const QString& inputId, platform::AudioCaptureSource* capture = nullptr)
        : recorder(devices, 16000.0,
                   {capture ? *capture : source, writers, platform::Clock::system(), platform::Scheduler::main(),
                    notifications, folder})
    {
        for (const AudioDevice& device : devices.availableDevices()) {
            if (device.id == inputId)
                devices.selectDevice(device);
        }
    }

    platform::PulseAudioDeviceProvider provider;
    platform::PulseAudioMicrophoneAccess microphone{provider};
    platform::InMemoryUserDefaults defaults;
    platform::fake::FakeLoginItems loginItems;
    AppSettings settings{defaults, loginItems, QStringLiteral("test")};
    AudioDeviceManager devices{provider, microphone, settings};
    platform::PulseAudioCaptureSource source;
    platform::FfmpegAudioFileWriterFactory writers;
    platform::fake::RecordingUserNotificationCenter notifications;
    AudioRecorder recorder;
};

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
