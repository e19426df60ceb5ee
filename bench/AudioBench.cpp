// Five minutes of audio through the recorder and the upload conversion.
//
//   ondral_audio_bench [folder]
//
// 1. Records 300 s (fed as fast as the encoder takes it) through the real
//    recorder and AAC writer; reports the growth of the process's peak memory
//    and the time from stopRecording() to the finished file.
// 2. Converts a 300 s WAV to M4A in process and with the ffmpeg command
//    (-c:a aac -b:a 32k -ar 16000 -ac 1), best of three each, as a ratio.
#include "audio/AudioDeviceManager.h"
#include "audio/AudioRecorder.h"
#include "audio/AudioTranscoder.h"
#include "core/AppSettings.h"
#include "platform/InMemoryUserDefaults.h"
#include "platform/fake/FakeAudioCaptureSource.h"
#include "platform/fake/FakeAudioDeviceProvider.h"
#include "platform/fake/FakeLoginItems.h"
#include "platform/fake/FakeMicrophoneAccess.h"
#include "platform/fake/ManualScheduler.h"
#include "platform/fake/RecordingUserNotificationCenter.h"
#include "platform/linux/FfmpegAudioFileWriter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>

using namespace ondral;
using namespace std::chrono_literals;

namespace {

// Every recording and test WAV is this long: 300 s is 4,800,000 frames at 16 kHz.
constexpr double kSeconds = 300.0;

// Speech-like test signal: a gliding tone with overtones and noise, made a buffer at a time.
class Signal {
public:
    // A fixed rate, sample counter and seeded generator make every run produce the same buffers.
    explicit Signal(int sampleRate) : rate_(sampleRate) {}

    // Returns `frames` 16-bit little-endian frames, with the same sample copied into each channel;
    // 320 mono frames give 640 bytes.
    QByteArray next(int frames, int channels)
    {
        QByteArray bytes(static_cast<qsizetype>(frames) * channels * 2, Qt::Uninitialized);
        // `n_` keeps counting across calls, so consecutive buffers join without a break in the
        // glide or envelope.
        for (int i = 0; i < frames; ++i, ++n_) {
            const double t = static_cast<double>(n_) / rate_;
            // The pitch glides between 120 and 240 Hz, once every 1/0.7 ≈ 1.43 s.
            const double f = 180.0 + 60.0 * std::sin(2 * std::numbers::pi * 0.7 * t);
            // The phase is accumulated rather than computed as f·t, so changing the frequency
            // never makes the waveform jump.
            phase_ += 2 * std::numbers::pi * f / rate_;
            const double envelope = 0.5 + 0.5 * std::sin(2 * std::numbers::pi * 3.0 * t);
            // The envelope rises and falls three times a second. The peak is at most
            // 1·(0.3+0.15)+0.03 = 0.48, about 15,700 after scaling.
            const double value = envelope * (0.3 * std::sin(phase_) + 0.15 * std::sin(3 * phase_)) + noise_(random_);
            const auto sample = static_cast<std::int16_t>(std::lround(std::clamp(value, -1.0, 1.0) * 32767));
            for (int c = 0; c < channels; ++c)
                qToLittleEndian(sample, bytes.data() + 2 * (i * channels + c));
        }
        return bytes;
    }

private:
    int rate_;
    qint64 n_ = 0;
    double phase_ = 0.0;
    // Seed 1 makes the noise, and so the encoded output, repeat from run to run.
    std::mt19937 random_{1};
    std::uniform_real_distribution<double> noise_{-0.03, 0.03};
};

// On Linux, ru_maxrss is the process's high-water resident size in KiB. It never falls, so a
// before/after difference shows only a new peak.
long peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Turns the event loop, at most 1 ms per pass, until the future finishes, so results delivered
// through queued events can arrive. There is no timeout, and it always returns true.
template <typename T>
bool wait(const QFuture<T>& future)
{
    while (!future.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    return true;
}

void benchRecording(const QString& folder)
{
    // With the manual clock and scheduler, time moves only when the feeding loop advances it, so
    // recording time follows the pushed audio rather than the wall clock.
    platform::fake::ManualClock clock;
    platform::fake::ManualScheduler scheduler(clock);
    platform::fake::FakeAudioDeviceProvider provider;
    provider.script({{QStringLiteral("mic"), QStringLiteral("Microphone")}}, {{QStringLiteral("mic"), QStringLiteral("Microphone")}});
    platform::fake::FakeMicrophoneAccess microphone;
    platform::InMemoryUserDefaults defaults;
    platform::fake::FakeLoginItems loginItems;
    AppSettings settings(defaults, loginItems, QStringLiteral("bench"));
    AudioDeviceManager devices(provider, microphone, settings);
    platform::fake::FakeAudioCaptureSource source;
    platform::FfmpegAudioFileWriterFactory writers;
    platform::fake::RecordingUserNotificationCenter notifications;
    AudioRecorder recorder(devices, 16000.0, {source, writers, clock, scheduler, notifications, folder});
    Signal signal(16000);

    auto record = [&](double seconds) {
        wait(recorder.startRecording());
        // For 299.9 s, lround gives 299,900 ms, which is 14,995 pushes of 20 ms each.
        for (long ms = 0; ms < std::lround(seconds * 1000); ms += 20) {
            source.push(signal.next(320, 1));  // 20 ms buffers, like a capture
            // Advancing by the buffer's length after each push lets timed work in the recorder
            // fire as if the audio had come in real time.
            scheduler.advance(20ms);
        }
        // Timing starts just before stopRecording(), so only the stop-to-finished-file step is
        // counted.
        QElapsedTimer timer;
        timer.start();
        const QFuture<AudioRecording> stopped = recorder.stopRecording();
        wait(stopped);
        const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        return std::pair{stopped.result(), ms};
    };

    // The warm-up's own allocations land before `before` is read, so they are not counted as the
    // long recording's growth.
    record(2.0);  // warm-up: codec tables, thread pool, folders
    const long before = peakKiB();
    const auto [recording, stopMs] = record(kSeconds - 0.1);
    const long after = peakKiB();
    std::printf("recording %.1f s: file %lld bytes, stop to file ready %.2f ms, peak memory +%.2f MB (%ld -> %ld KiB)\n",
                recording.duration().seconds(), static_cast<long long>(recording.fileSize()), stopMs,
                static_cast<double>(after - before) / 1024.0, before, after);
}

double timeInProcess(const QString& wav)
{
    QElapsedTimer timer;
    timer.start();
    const QFuture<EncodedAudio> future =
        AudioTranscoder().transcode(AudioRecording(QUrl::fromLocalFile(wav), Duration(kSeconds), 16000.0, 1));
    wait(future);
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    // A non-temporary result is reported as the passthrough fallback, and its time is still
    // returned.
    if (!future.result().isTemporary())
        std::printf("  conversion fell back to the passthrough!\n");
    return seconds;
}

double timeCommand(const QString& wav, const QString& out)
{
    QElapsedTimer timer;
    timer.start();
    QProcess ffmpeg;
    // -y overwrites the same output on every run, and waitForFinished(-1) waits without a limit.
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-y", "-v", "error", "-i", wav, "-c:a", "aac", "-b:a", "32k", "-ar", "16000",
                                            "-ac", "1", out});
    ffmpeg.waitForFinished(-1);
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

void benchConversion(const QString& folder, int rate, int channels)
{
    const QString wav = folder + QStringLiteral("/in-%1-%2.wav").arg(rate).arg(channels);
    QFile file(wav);
    file.open(QIODevice::WriteOnly);
    // 300·16000·1·2 = 9,600,000 bytes; 300·44100·2·2 = 52,920,000 bytes, which still fits in 32
    // bits.
    const auto dataBytes = static_cast<quint32>(kSeconds * rate * channels * 2);
    // "...." reserves the RIFF size, which is filled in after the rest of the 44-byte header is
    // built.
    QByteArray header("RIFF....WAVEfmt ");
    auto put = [&header](auto value) {
        header.append(reinterpret_cast<const char*>(&value), sizeof value);
    };
    // The fmt chunk holds, in order: size 16, PCM tag 1, channels, rate, bytes per second, bytes
    // per frame and 16 bits per sample.
    put(quint32(16)); put(quint16(1)); put(quint16(channels)); put(quint32(rate));
    put(quint32(rate * channels * 2)); put(quint16(channels * 2)); put(quint16(16));
    header.append("data");
    put(dataBytes);
    // The RIFF size counts everything after its own 8 bytes: the remaining 36 header bytes plus
    // the data.
    qToLittleEndian(quint32(36 + dataBytes), header.data() + 4);
    file.write(header);
    Signal signal(rate);
    // The audio is written one second of frames at a time, 300 times.
    for (int second = 0; second < kSeconds; ++second)
        file.write(signal.next(rate, channels));
    file.close();

    // Starting at 1e9 lets the first run's time become the minimum, so each figure is the best of
    // three.
    double inProcess = 1e9;
    double command = 1e9;
    for (int run = 0; run < 3; ++run) {
        inProcess = std::min(inProcess, timeInProcess(wav));
        command = std::min(command, timeCommand(wav, folder + QStringLiteral("/cli.m4a")));
    }
    // A ratio above 1 means the ffmpeg command took longer than the in-process conversion.
    std::printf("convert 300 s WAV (%d Hz, %d ch, %.1f MB): in process %.3f s, ffmpeg command %.3f s, ratio %.2f "
                "(command / in process)\n",
                rate, channels, QFileInfo(wav).size() / 1e6, inProcess, command, command / inProcess);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Muting the application's log categories keeps log formatting out of the timed work.
    QLoggingCategory::setFilterRules(QStringLiteral("app.ondral.*=false"));
    QTemporaryDir temp;
    // A folder given on the command line keeps the files afterwards; the temporary one is removed
    // when `temp` is destroyed.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path();
    benchRecording(folder);  // first, so the peak is the recorder's own
    benchConversion(folder, 16000, 1);
    benchConversion(folder, 44100, 2);
    return 0;
}
