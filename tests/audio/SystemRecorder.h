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

#include "TestSinkSilence.h"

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

}  // namespace ondral::test
