/*
 * Exercises the audio recorder against fakes for device discovery, microphone permission, capture,
 * file writing, a manual clock and scheduler, and notifications, with real folders inside a
 * temporary directory. Every test starts from one fixture, where the recorder sits over a device
 * manager and settings and takes 16 kHz mono 16-bit PCM that the fake source is told to push. The
 * recorder's level timer runs only when a test advances the scheduler, so tests alternate pushing
 * audio and advancing time. Tests drive start, record, then stop, cancel, reset or destruction,
 * and check futures, files, signals, notices and the "recording" log channel. Two tests use the
 * ffmpeg-backed writer, and one of them is skipped without ffprobe.
 */
#include "audio/AudioDeviceManager.h"
#include "audio/AudioRecorder.h"
#include "audio/AudioRecorderError.h"
#include "audio/FileSystemError.h"
#include "core/AppSettings.h"
#include "core/Logging.h"
#include "platform/InMemoryUserDefaults.h"
#include "platform/fake/FakeAudioCaptureSource.h"
#include "platform/fake/FakeAudioDeviceProvider.h"
#include "platform/fake/FakeAudioFileWriter.h"
#include "platform/fake/FakeLoginItems.h"
#include "platform/fake/FakeMicrophoneAccess.h"
#include "platform/fake/ManualScheduler.h"
#include "platform/fake/RecordingUserNotificationCenter.h"
#include "platform/linux/FfmpegAudioFileWriter.h"
#include "support/LogCapture.h"

#include "AudioTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ondral;
using namespace std::chrono_literals;
using Code = AudioRecorderError::Code;
using ondral::test::failureAs;
using ondral::test::recorderErrorOf;
using ondral::test::resultOf;
using ondral::test::succeeded;
using ondral::test::waitFor;
using platform::CaptureDeviceInfo;

namespace {

// The two inputs the fake provider lists. The built-in one is the default, so a start with no
// other choice opens it; the USB one serves tests that pick a non-default input or unplug it.
const CaptureDeviceInfo kMic{QStringLiteral("alsa_input.pci.analog"), QStringLiteral("Built-in Microphone")};
const CaptureDeviceInfo kUsb{QStringLiteral("alsa_input.usb.mic"), QStringLiteral("USB Mic")};

// Members are declared in dependency order: the clock before the scheduler built on it, and the
// fakes and settings before the device manager and recorder that use them. As a result the
// recorder is destroyed before anything it uses.
class AudioRecorderTest : public ::testing::Test {
protected:
    AudioRecorderTest()
    {
        // Scripted before the device manager is built, so the manager starts out seeing both
        // microphones with the built-in one as default.
        provider.script({kMic, kUsb}, kMic);
        devices = std::make_unique<AudioDeviceManager>(provider, microphone, settings);
        // The last service is the free-space probe. It notes each folder it is asked about in
        // probedFolders and answers with freeBytes, so a test can set the reported room and also
        // check which folder was measured.
        recorder = std::make_unique<AudioRecorder>(
            *devices, 16000.0,
            AudioRecorder::Services{source, writers, clock, scheduler, notifications, folder(),
                                    [this](const QString& path) {
                                        probedFolders << path;
                                        return freeBytes;
                                    }});
        // Drops whatever construction logged, so log assertions see only the messages from steps
        // the test takes.
        log->clear();
    }

    // The folder lies below two parents that do not exist yet, so the first start has to create
    // them as well.
    QString folder() const { return dir.filePath(QStringLiteral("data/Ondral/Recordings")); }
    // Lists plain files only, in QDir's default name order. Tests use it to prove that no
    // recording, or exactly the expected ones, remain.
    QStringList recordingFiles() const { return QDir(folder()).entryList(QDir::Files); }
    QStringList recorderLog() const { return log->messages(QStringLiteral("recording")); }

    // An ASSERT inside a void helper only returns from the helper, so the calling test runs on
    // after a failed start; gtest still records the failure.
    void start()
    {
        ASSERT_TRUE(succeeded(recorder->startRecording()));
        ASSERT_TRUE(recorder->isRecording());
    }

    // Speech (a tone) for `seconds`, with the timer running along.
    void record(std::chrono::milliseconds duration, double amplitude = 0.5)
    {
        // Each pass pushes 50 ms of tone (800 samples, 1600 bytes) and then advances the scheduler
        // by the same 50 ms, so the level timer fires once per chunk. For example, 2500ms makes 50
        // passes and 80000 bytes. A duration that is not a multiple of 50 ms would be rounded up
        // to the next chunk.
        for (auto done = 0ms; done < duration; done += 50ms) {
            source.pushTone(0.05, amplitude);
            scheduler.advance(50ms);
        }
    }

    // Waits for the stop before returning the future, so callers can read its result or failure at
    // once. A timeout is an EXPECT failure, so the test continues.
    QFuture<AudioRecording> stop()
    {
        QFuture<AudioRecording> stopped = recorder->stopRecording();
        EXPECT_TRUE(waitFor(stopped));
        return stopped;
    }

    QTemporaryDir dir;
    platform::fake::ManualClock clock;
    platform::fake::ManualScheduler scheduler{clock};
    platform::fake::FakeAudioDeviceProvider provider;
    platform::fake::FakeMicrophoneAccess microphone;
    platform::InMemoryUserDefaults defaults;
    platform::fake::FakeLoginItems loginItems;
    AppSettings settings{defaults, loginItems, QStringLiteral("test")};
    platform::fake::FakeAudioCaptureSource source;
    // Keeps every writer it creates, with its path, settings, appended bytes and whether it was
    // finished or cancelled; last() is the writer of the latest start. Its failure fields let a
    // test make creating, writing or finishing fail.
    platform::fake::FakeAudioFileWriterFactory writers;
    platform::fake::RecordingUserNotificationCenter notifications;
    std::unique_ptr<AudioDeviceManager> devices;
    std::unique_ptr<AudioRecorder> recorder;
    test::LogCapture log;
    std::optional<qint64> freeBytes;  // on the recordings' disk; unknown unless a test says
    QStringList probedFolders;
};

TEST_F(AudioRecorderTest, RecordsIntoANewFileAndHandsItOver)
{
    // Expects one change at start and one at stop, two in all.
    QSignalSpy recordingChanged(recorder.get(), &Recorder::isRecordingChanged);
    start();
    EXPECT_EQ(source.startedDevices, QStringList{kMic.uniqueId});
    EXPECT_EQ(source.lastFormat, (platform::PcmFormat{16000, 1}));
    // 32000 is the encoder's bit rate in bits per second. The last field is the room the writer is
    // asked to set aside, the same figure the free-space check demands.
    EXPECT_EQ(writers.last().settings, (platform::AudioEncoderSettings{16000, 1, 32000, AudioRecorder::fullLengthBytes(16000)}));
    EXPECT_EQ(recorder->recordingStartTime(), clock.now());

    record(2500ms);
    EXPECT_DOUBLE_EQ(recorder->recordingDuration(), 2.5);
    EXPECT_GT(recorder->audioLevel(), 0.5f);
    // resultOf gives an empty optional when the future failed, so the ASSERT stops the test before
    // the recording is dereferenced.
    const std::optional<AudioRecording> stopped = resultOf(stop());
    ASSERT_TRUE(stopped);
    const AudioRecording& recording = *stopped;

    // The folder was created with its parent; the file stays there.
    const QString path = recording.fileURL().toLocalFile();
    EXPECT_EQ(QFileInfo(path).absolutePath(), folder());
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(recording.duration().seconds(), 2.5);
    EXPECT_EQ(recording.format(), AudioFormat::M4a);
    EXPECT_EQ(recording.sampleRate(), 16000.0);
    EXPECT_EQ(recording.channels(), 1);
    EXPECT_EQ(recording.bitRate(), 32000);
    // Every captured sample reached the encoder, none held back.
    EXPECT_EQ(writers.last().bytesAppended, 2 * 40000);
    EXPECT_TRUE(writers.last().finished);

    EXPECT_FALSE(recorder->isRecording());
    EXPECT_EQ(recorder->recordingStartTime(), std::nullopt);
    EXPECT_EQ(recorder->audioLevel(), 0.0f);
    EXPECT_DOUBLE_EQ(recorder->recordingDuration(), 2.5);  // the last published value stays
    EXPECT_EQ(recordingChanged.count(), 2);
    const QString name = QFileInfo(path).fileName();
    // The file name carries a random suffix, so it is read back from the path rather than
    // predicted. The size in the last line is the 80000 bytes appended.
    EXPECT_EQ(recorderLog(),
              (QStringList{"Asset writer configured: " + name, "Capture session configured with device: Built-in Microphone",
                           "Recording started: " + name, "Asset writer finalized successfully",
                           QStringLiteral("Recording stopped: duration=2.5s, size=80000bytes")}));
}

TEST_F(AudioRecorderTest, RecordingsAreTheUsersAlone)
{
    // True if any group or other permission bit is set, whatever the owner's own bits are.
    const auto othersMayAccess = [](const QString& path) {
        return static_cast<bool>(QFileInfo(path).permissions()
                                 & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                    | QFile::WriteOther | QFile::ExeOther));
    };
    start();
    EXPECT_FALSE(othersMayAccess(folder()));
    // The owner keeps the execute bit, without which files could not be created in the folder.
    EXPECT_TRUE(QFileInfo(folder()).permissions() & QFile::ExeOwner);
    ASSERT_TRUE(waitFor(recorder->cancelRecording()));

    // A folder made before, open to everyone, is narrowed.
    ASSERT_TRUE(QFile::setPermissions(folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                                    | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    ASSERT_TRUE(othersMayAccess(folder()));
    // This start finds the folder already present, yet it must narrow the folder again, so
    // permissions are set on each start and not only when the folder is made.
    start();
    EXPECT_FALSE(othersMayAccess(folder()));
}

TEST_F(AudioRecorderTest, DestroyedMidRecordingItFinishesTheFileOrRemovesWhatIsNotKept)
{
    // One row per state a recording can be in when the recorder is destroyed. kept says whether
    // the writer must be finished and the file stay, or be cancelled and the file removed.
    struct Case {
        const char* name;
        bool ephemeral;
        bool cancelFirst;
        bool kept;
        bool startWaits = false;  // for a silent microphone
    };
    const std::vector<Case> cases{
        {"kept audio", false, false, true},
        {"ephemeral audio", true, false, false},
        {"while cancelling", false, true, false},
        {"while its start waits", false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With ephemeral audio the row expects the writer cancelled and the file gone, even though
        // nothing cancelled it.
        settings.setEphemeralAudioForCloud(c.ephemeral);
        // A fresh recorder per row, built over the same fakes, so it reads the setting just
        // changed and starts idle. In the first row this assignment destroys the fixture's own
        // recorder.
        recorder = std::make_unique<AudioRecorder>(
            *devices, 16000.0,
            AudioRecorder::Services{source, writers, clock, scheduler, notifications, folder(),
                                    [this](const QString& path) {
                                        probedFolders << path;
                                        return freeBytes;
                                    }});
        // holdStart keeps the fake's start from completing, so in the last row the recorder is
        // destroyed while still inside startRecording.
        source.holdStart = c.startWaits;
        if (c.startWaits) {
            // Waiting for one more device start than before proves the start reached the source
            // before the destruction.
            const qsizetype starts = source.startedDevices.size();
            recorder->startRecording();
            ASSERT_TRUE(ondral::test::waitUntil([&] { return source.startedDevices.size() > starts; }));
        } else {
            start();
            record(1500ms);
        }
        // The cancel is not awaited, so the destruction follows right after it is requested.
        if (c.cancelFirst)
            recorder->cancelRecording();
        recorder.reset();  // the application quits
        EXPECT_FALSE(source.isRunning());
        // Exactly one of finished and cancelled holds in each row, and the file's presence follows
        // finished.
        EXPECT_EQ(writers.last().finished, c.kept);
        EXPECT_EQ(writers.last().cancelled, !c.kept);
        EXPECT_EQ(QFile::exists(writers.last().path), c.kept);
        // Nothing may stay queued on the scheduler, the level timer included, once the recorder is
        // gone.
        EXPECT_EQ(scheduler.pendingCount(), 0u);
    }
}

TEST_F(AudioRecorderTest, AFileFinishedAtExitIsPlayable)
{
    if (!ondral::test::haveFfprobe())
        GTEST_SKIP() << "ffprobe (Debian package ffmpeg) is needed to check the file";
    platform::FfmpegAudioFileWriterFactory encoder;
    recorder = std::make_unique<AudioRecorder>(*devices, 16000.0,
                                               AudioRecorder::Services{source, encoder, clock, scheduler, notifications, folder()});
    start();
    record(1500ms);
    // Destroying the recorder mid-recording has to finish the real encoder's file, which leaves
    // one file for the probe.
    recorder.reset();
    const QStringList files = recordingFiles();
    ASSERT_EQ(files.size(), 1);
    const auto probed = ondral::test::probeAudio(QDir(folder()).filePath(files.first()));
    ASSERT_TRUE(probed) << "not a readable M4A";
    EXPECT_EQ(probed->codec, "aac");
    EXPECT_NEAR(probed->duration, 1.5, 0.05);
}

TEST_F(AudioRecorderTest, NamesFilesInLocalTimeWithEightUuidCharacters)
{
    // A zone far from UTC shows that names use local time.
    const QByteArray savedZone = qgetenv("TZ");
    // TZ is set before any start so the file name's timestamp is formatted in that zone. The scope
    // guard puts back or unsets the earlier value even when an ASSERT returns early.
    qputenv("TZ", "Asia/Kolkata");
    const auto restoreZone = qScopeGuard([&] {
        if (savedZone.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", savedZone);
    });
    QStringList names;
    for (int i = 0; i < 2; ++i) {  // two recordings in the same second
        start();
        names << QFileInfo(writers.last().path).fileName();
        ASSERT_TRUE(waitFor(recorder->cancelRecording()));
    }
    // The clock reads 12:00 UTC, which is 17:30 in UTC+05:30.
    const QRegularExpression pattern(QStringLiteral("^recording_2026-01-01_17-30-00_[0-9A-F]{8}\\.m4a$"));
    for (const QString& name : names)
        EXPECT_TRUE(pattern.match(name).hasMatch()) << name.toStdString();
    // Both starts share the same clock reading, so only the eight hexadecimal characters tell the
    // two names apart.
    EXPECT_NE(names[0], names[1]);
}

TEST_F(AudioRecorderTest, DurationLimitsAtStop)
{
    struct Case {
        const char* name;
        std::chrono::milliseconds timed;   // audio with the level timer running
        std::chrono::milliseconds untimed; // audio that arrives while the main thread is busy
        std::optional<Code> error;
        const char* description;
    };
    // Untimed audio is pushed without advancing the scheduler, so no tick sees it. For example,
    // 299.95 s timed plus 0.05 s untimed makes exactly 300.0 s and is accepted, while plus 0.45 s
    // makes 300.4 s and fails as too long. The stop therefore measures the audio itself.
    const std::vector<Case> cases{
        {"0.4 s", 400ms, 0ms, Code::RecordingTooShort, "Recording too short: 0.4s"},
        {"1.0 s", 1000ms, 0ms, std::nullopt, ""},
        {"300.0 s", 299950ms, 50ms, std::nullopt, ""},
        {"300.4 s", 299950ms, 450ms, Code::RecordingTooLong, "Recording too long: 300.4s"},
    };
    QStringList names;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        record(c.timed, 0.3);
        source.pushTone(std::chrono::duration<double>(c.untimed).count(), 0.3);
        // The duration is that of the audio, however long the clock says it took.
        clock.advance(5s);
        const QFuture<AudioRecording> stopped = stop();
        const QString path = writers.last().path;
        names << path;
        if (c.error) {
            const auto error = failureAs<AudioRecorderError>(stopped);
            ASSERT_TRUE(error);
            EXPECT_EQ(error->code(), *c.error);
            EXPECT_EQ(error->errorDescription(), c.description);
            EXPECT_FALSE(QFile::exists(path));  // the partial file is gone
            EXPECT_TRUE(writers.last().cancelled);
            // A rejected recording also resets the published duration to zero, unlike a kept one.
            EXPECT_DOUBLE_EQ(recorder->recordingDuration(), 0.0);
            EXPECT_EQ(recorderLog().last(), "Recording canceled");
        } else {
            ASSERT_TRUE(resultOf(stopped));
            EXPECT_TRUE(QFile::exists(path));
        }
        EXPECT_FALSE(recorder->isRecording());
        EXPECT_EQ(recorder->recordingStartTime(), std::nullopt);
        EXPECT_EQ(scheduler.pendingCount(), 0u);  // the level timer is gone
    }
    // Each start must choose a new path even after a rejected recording removed its file, so four
    // rows yield four distinct names.
    names.removeDuplicates();
    EXPECT_EQ(names.size(), 4);  // every start made a new file
}

TEST_F(AudioRecorderTest, TheMaximumDurationEndsCaptureAndKeepsTheRecordingForItsOwner)
{
    QSignalSpy limit(recorder.get(), &Recorder::maximumDurationReached);
    start();
    // 299.95 s, i.e. 5999 ticks, stays below the limit. The next 50 ms reaches exactly 300 s and
    // triggers the signal on that tick.
    record(299950ms, 0.2);
    EXPECT_EQ(limit.count(), 0);
    record(50ms, 0.2);
    ASSERT_EQ(limit.count(), 1);
    EXPECT_EQ(source.stopCalls, 1);
    EXPECT_FALSE(source.isRunning());
    EXPECT_EQ(scheduler.pendingCount(), 0u);  // no further ticks, so no second stop
    EXPECT_EQ(recorder->audioLevel(), 0.0f);
    const qint64 written = writers.last().bytesAppended;
    // 300 s × 16000 samples × 2 bytes = 9,600,000 bytes, everything up to the limit and nothing
    // beyond.
    EXPECT_EQ(written, 2 * 16000 * 300);

    // Nothing after the limit reaches the file, however late the owner stops.
    scheduler.advance(5s);
    // The limit ends the capture but not the recording, which waits for its owner's stop.
    EXPECT_TRUE(recorder->isRecording());
    const std::optional<AudioRecording> stopped = resultOf(stop());
    ASSERT_TRUE(stopped);
    EXPECT_EQ(stopped->duration().seconds(), 300.0);
    EXPECT_TRUE(QFile::exists(stopped->fileURL().toLocalFile()));
    EXPECT_EQ(writers.last().bytesAppended, written);
    EXPECT_EQ(limit.count(), 1);
    // After the stop the recorder is idle, so a second stop fails instead of handing the recording
    // over again.
    EXPECT_EQ(recorderErrorOf(recorder->stopRecording()), Code::NotRecording);
}

TEST_F(AudioRecorderTest, ALostCaptureKeepsWhatWasCapturedAndTellsTheUser)
{
    QSignalSpy lost(recorder.get(), &Recorder::captureLost);
    start();
    record(1500ms);
    ASSERT_GT(recorder->audioLevel(), 0.5f);
    // loseCapture reports whether a running capture was there to lose.
    ASSERT_TRUE(source.loseCapture({platform::CaptureLoss::Cause::Input, "The audio input “vmic” was disconnected"}));
    EXPECT_EQ(lost.count(), 1);
    EXPECT_TRUE(recorderLog().contains("Audio capture lost: The audio input “vmic” was disconnected"));
    EXPECT_EQ(notifications.added.size(), 1u);
    // The meter falls silent at once and the clock no longer counts.
    EXPECT_EQ(recorder->audioLevel(), 0.0f);
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    // Four seconds on the clock without ticks leave the duration at the 1.5 s captured before the
    // loss.
    clock.advance(4s);
    EXPECT_TRUE(recorder->isRecording());
    EXPECT_DOUBLE_EQ(recorder->recordingDuration(), 1.5);

    // The owner's stop hands over what was captured, as long as it really is.
    const std::optional<AudioRecording> recording = resultOf(stop());
    ASSERT_TRUE(recording);
    EXPECT_EQ(recording->duration().seconds(), 1.5);
    EXPECT_TRUE(writers.last().finished);
    // 1.5 s × 16000 × 2 = 48000 bytes, all of them appended before the loss.
    EXPECT_EQ(writers.last().bytesAppended, 2 * 24000);
    EXPECT_EQ(lost.count(), 1);

    // A capture that is stopped or cancelled is not lost.
    start();
    record(500ms);
    QFuture<void> cancelled = recorder->cancelRecording();
    // The cancel is only requested, yet loseCapture already finds nothing running, so no loss is
    // reported for it.
    EXPECT_FALSE(source.loseCapture());
    ASSERT_TRUE(waitFor(cancelled));
    EXPECT_EQ(lost.count(), 1);
    EXPECT_EQ(notifications.added.size(), 1u);
}

// The notice says what went away and how to bring it back: a microphone is
// plugged in again, a sound server started.
TEST_F(AudioRecorderTest, TheNoticeOfALostCaptureSaysWhatWentAway)
{
    using Cause = platform::CaptureLoss::Cause;
    struct Case {
        platform::CaptureLoss loss;
        const char* title;
        const char* body;
    };
    // Both input rows, with different reasons, expect the same notice, so the wording follows the
    // cause and not the reason text.
    const std::vector<Case> cases{
        {{Cause::Input, "The audio input “vmic” was disconnected"}, "Audio device disconnected during recording",
         "The microphone was unplugged or became unavailable. Reconnect your microphone and try again."},
        {{Cause::Input, "The audio input “vmic” delivers no more audio"}, "Audio device disconnected during recording",
         "The microphone was unplugged or became unavailable. Reconnect your microphone and try again."},
        {platform::CaptureLoss::soundServerGone(), "The sound server went away during the recording",
         "No microphone can be heard until it runs again. Start the sound server, PipeWire or PulseAudio. "
         "In a terminal: systemctl --user start pipewire-pulse, or pulseaudio --start."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loss.reason.toStdString());
        // Cleared per row so index 0 is this row's notice.
        notifications.added.clear();
        start();
        record(1500ms);
        ASSERT_TRUE(source.loseCapture(c.loss));
        ASSERT_EQ(notifications.added.size(), 1u);
        EXPECT_EQ(notifications.added[0].title, c.title);
        EXPECT_EQ(notifications.added[0].body, c.body);
        // What was captured is handed over all the same.
        EXPECT_TRUE(resultOf(stop()));
    }
}

TEST_F(AudioRecorderTest, ResetDuringARecordingStopsTheCapture)
{
    start();
    record(2000ms);
    const QString path = writers.last().path;
    // reset() clears the start time at once, while the cancel it triggers ends later, hence the
    // wait for isRecording to turn false.
    recorder->reset();
    EXPECT_EQ(recorder->recordingStartTime(), std::nullopt);
    ASSERT_TRUE(ondral::test::waitUntil([&] { return !recorder->isRecording(); }));
    EXPECT_FALSE(source.isRunning());
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(recorderLog().last(), "Recording canceled");
    EXPECT_EQ(recorderErrorOf(recorder->stopRecording()), Code::NotRecording);

    // Idle, reset only clears the start time.
    recorder->reset();
    EXPECT_FALSE(recorder->isRecording());
}

TEST_F(AudioRecorderTest, CancelRemovesTheFileAndIsQuietWhenIdle)
{
    // A cancel while idle completes and logs nothing, so callers need not check state first.
    ASSERT_TRUE(waitFor(recorder->cancelRecording()));
    EXPECT_TRUE(recorderLog().isEmpty());

    start();
    record(1500ms);
    const QString path = writers.last().path;
    ASSERT_TRUE(QFile::exists(path));
    ASSERT_TRUE(waitFor(recorder->cancelRecording()));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_EQ(recorder->audioLevel(), 0.0f);
    EXPECT_EQ(recorder->recordingDuration(), 0.0);
    EXPECT_EQ(recorderLog().last(), "Recording canceled");
    // After the cancel the source refuses buffers, and push reports false.
    EXPECT_FALSE(source.push(ondral::test::pcm({1, 2, 3})));
}

TEST_F(AudioRecorderTest, StartingTwiceStartsOnce)
{
    // The held start keeps the first startRecording pending, so the second arrives while the first
    // is still under way.
    source.holdStart = true;
    QFuture<void> first = recorder->startRecording();
    QFuture<void> second = recorder->startRecording();
    ASSERT_TRUE(ondral::test::waitUntil([&] { return !source.startedDevices.isEmpty(); }));
    // Releasing the one held start completes both futures: the second start joined the first
    // rather than opening the device again.
    source.completeStart();
    ASSERT_TRUE(waitFor(first));
    ASSERT_TRUE(waitFor(second));
    EXPECT_TRUE(recorder->isRecording());
    const std::optional<QDateTime> startedAt = recorder->recordingStartTime();

    clock.advance(1s);
    // While recording, a further start returns an already finished future and leaves the start
    // time unchanged a second later.
    QFuture<void> third = recorder->startRecording();
    EXPECT_TRUE(third.isFinished());
    EXPECT_EQ(source.startedDevices.size(), 1);
    EXPECT_EQ(writers.created(), 1u);
    EXPECT_EQ(recorder->recordingStartTime(), startedAt);
}

TEST_F(AudioRecorderTest, CancelDuringAStartEndsTheRecordingOnceItRuns)
{
    source.holdStart = true;
    QFuture<void> started = recorder->startRecording();
    // Requested before the device has started; the cancel waits for the start and then ends the
    // recording.
    QFuture<void> cancelled = recorder->cancelRecording();
    ASSERT_TRUE(ondral::test::waitUntil([&] { return !source.startedDevices.isEmpty(); }));
    EXPECT_FALSE(cancelled.isFinished());
    source.completeStart();
    ASSERT_TRUE(waitFor(cancelled));
    EXPECT_TRUE(started.isFinished());
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_FALSE(source.isRunning());
}

TEST_F(AudioRecorderTest, StartFailuresLeaveTheRecorderIdleWithoutAFile)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::function<void(const QFuture<void>&)> check;
    };
    // Each row makes a different step of the start fail and checks the error that surfaces.
    const std::vector<Case> cases{
        {"permission refused",
         [this] { microphone.grantRequests = false; },
         [this](const QFuture<void>& f) {
             // The permission refusal comes before any writer or folder is made.
             EXPECT_EQ(recorderErrorOf(f), Code::PermissionDenied);
             EXPECT_EQ(writers.created(), 0u);  // nothing was created
             EXPECT_FALSE(QFileInfo::exists(folder()));
         }},
        {"no input at all",
         [this] { provider.script({}, std::nullopt); },
         [](const QFuture<void>& f) { EXPECT_EQ(recorderErrorOf(f), Code::DeviceUnavailable); }},
        {"writer refused",
         [this] { writers.createFailure = QStringLiteral("no encoder"); },
         [](const QFuture<void>& f) {
             // The writer's failure surfaces with its own type and message.
             const auto error = failureAs<platform::AudioWriterError>(f);
             ASSERT_TRUE(error);
             EXPECT_STREQ(error->what(), "no encoder");
         }},
        {"input cannot be opened",
         [this] { source.startFailure = QStringLiteral("busy"); },
         [](const QFuture<void>& f) {
             const auto error = failureAs<AudioRecorderError>(f);
             ASSERT_TRUE(error);
             EXPECT_EQ(error->code(), Code::CaptureUnavailable);
             EXPECT_EQ(error->errorDescription(), "busy");
             EXPECT_EQ(error->recoverySuggestion(), "Check that the microphone is connected and not muted, or "
                                                    "choose another one in the Audio settings.");
         }},
        {"folder cannot be made",
         [this] {
             // A plain file at the folder's path makes creating the folder fail. It is removed
             // after the loop so the final start can make the folder.
             QDir(folder()).removeRecursively();
             QFile blocker(folder());
             blocker.open(QIODevice::WriteOnly);  // a file where the folder should be
         },
         [](const QFuture<void>& f) { EXPECT_TRUE(failureAs<FileSystemError>(f)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        const QFuture<void> started = recorder->startRecording();
        ASSERT_TRUE(waitFor(started));
        c.check(started);
        EXPECT_FALSE(recorder->isRecording());
        EXPECT_FALSE(source.isRunning());
        EXPECT_EQ(scheduler.pendingCount(), 0u);
        EXPECT_TRUE(recordingFiles().isEmpty());
        // Restores every fake after each row; this reset scripts only the built-in microphone.
        microphone.grantRequests = true;
        provider.script({kMic}, kMic);
        writers.createFailure.reset();
        source.startFailure.reset();
    }
    // The recorder still works afterwards.
    QFile::remove(folder());
    // A start that succeeds after all five failures shows none of them left the recorder stuck.
    start();
}

TEST_F(AudioRecorderTest, StartsOnlyWithRoomOnDiskForARecordingOfTheMaximumDuration)
{
    // The room required before a start; free space equal to it is enough, one byte less is not.
    const qint64 fullLength = AudioRecorder::fullLengthBytes(16000);
    const struct {
        const char* name;
        std::optional<qint64> free;
        bool starts;
    } cases[] = {
        {"free space unknown", std::nullopt, true},
        {"exactly enough", fullLength, true},
        {"one byte short", fullLength - 1, false},
        {"nearly full", 180'000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freeBytes = c.free;
        probedFolders.clear();
        const std::size_t writersBefore = writers.created();
        const qsizetype startsBefore = source.startedDevices.size();
        const QFuture<void> started = recorder->startRecording();
        ASSERT_TRUE(waitFor(started));
        // The probe is asked about the recordings folder once per start, whether or not the start
        // goes ahead.
        EXPECT_EQ(probedFolders, QStringList{folder()});
        if (c.starts) {
            ASSERT_TRUE(succeeded(started));
            // The file sets the room aside.
            EXPECT_EQ(writers.last().settings.reservedBytes, fullLength);
            ASSERT_TRUE(waitFor(recorder->cancelRecording()));
            continue;
        }
        const std::optional<AudioRecorderError> error = failureAs<AudioRecorderError>(started);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), Code::InsufficientStorage);
        EXPECT_EQ(error->folder(), folder());
        // The error carries the folder, the reported free bytes and the required bytes; its
        // message names the folder.
        EXPECT_EQ(error->availableBytes(), *c.free);
        EXPECT_EQ(error->requiredBytes(), fullLength);
        EXPECT_TRUE(error->errorDescription().startsWith("Not enough disk space to record: "))
            << error->errorDescription().toStdString();
        EXPECT_TRUE(error->errorDescription().contains(" is free in " + folder())) << error->errorDescription().toStdString();
        // Nothing was opened or made.
        EXPECT_EQ(writers.created(), writersBefore);
        EXPECT_EQ(source.startedDevices.size(), startsBefore);
        EXPECT_FALSE(recorder->isRecording());
        EXPECT_TRUE(recordingFiles().isEmpty());
    }

    // The free space was told, but the disk fills before the file can set its room aside.
    freeBytes.reset();
    writers.createFailure = QStringLiteral("Setting aside room for the audio file failed: No space left on device");
    writers.createFailureCause = platform::AudioWriterError::Cause::DiskFull;
    const QFuture<void> started = recorder->startRecording();
    ASSERT_TRUE(waitFor(started));
    const std::optional<AudioRecorderError> error = failureAs<AudioRecorderError>(started);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), Code::DiskFull);
    EXPECT_EQ(error->errorDescription(), "The disk is full: the recording could not be saved in " + folder());
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_TRUE(recordingFiles().isEmpty());
}

// Where the file system could not set room aside, a disk that fills up ends
// the capture at once, rather than let the user speak into a file that keeps
// nothing; the user hears of it then, and the owner's stop hands over what
// the file took. Less than the shortest recording is told as the full disk.
TEST_F(AudioRecorderTest, ADiskThatFillsDuringARecordingEndsTheCaptureAndKeepsWhatWasSaid)
{
    QSignalSpy full(recorder.get(), &Recorder::diskFull);
    QSignalSpy lost(recorder.get(), &Recorder::captureLost);
    // A room of 1.5 s reaches the minimum duration and gives a kept recording; 0.5 s falls below
    // it and ends as the full-disk failure. Each pass pushes 2.5 s, more than either room.
    for (const double room : {1.5, 0.5}) {
        SCOPED_TRACE(room);
        full.clear();
        notifications.added.clear();
        log->clear();
        // Bytes of 16-bit mono at 16 kHz: 1.5 s → 48000 bytes, 0.5 s → 16000 bytes.
        writers.roomOnDisk = qint64(room * 16000 * 2);
        start();
        record(2500ms);
        EXPECT_EQ(full.count(), 1);
        EXPECT_FALSE(source.isRunning());
        EXPECT_EQ(scheduler.pendingCount(), 0u);
        EXPECT_EQ(recorder->audioLevel(), 0.0f);
        // The duration stops at what the file could take, not at the 2.5 s pushed.
        EXPECT_DOUBLE_EQ(recorder->recordingDuration(), room);
        EXPECT_TRUE(recorder->isRecording()) << "its owner finishes it";
        EXPECT_TRUE(recorderLog().contains(QStringLiteral("The disk is full: the recording ends at %1s").arg(room)));

        const QFuture<AudioRecording> stopped = stop();
        EXPECT_FALSE(recorder->isRecording());
        if (room < AudioRecorder::kMinimumDuration) {
            EXPECT_TRUE(notifications.added.empty()) << "the stop's failure is what the user is told";
            const std::optional<AudioRecorderError> error = failureAs<AudioRecorderError>(stopped);
            ASSERT_TRUE(error);
            EXPECT_EQ(error->errorDescription(), "The disk is full: the recording could not be saved in " + folder());
            EXPECT_TRUE(recordingFiles().isEmpty());
            continue;
        }
        ASSERT_EQ(notifications.added.size(), 1u);
        EXPECT_EQ(notifications.added[0].title, "Recording stopped: the disk is full");
        EXPECT_EQ(notifications.added[0].body, "There is no room left in " + folder() +
                                                   ". What you said until then is being transcribed. Free up disk "
                                                   "space there to record again.");
        const std::optional<AudioRecording> recording = resultOf(stopped);
        ASSERT_TRUE(recording);
        EXPECT_EQ(recording->duration().seconds(), room);
        EXPECT_TRUE(writers.last().finished);
        EXPECT_TRUE(QFile::exists(recording->fileURL().toLocalFile()));
        EXPECT_EQ(notifications.added.size(), 1u);
        // Removed so the next pass, which expects an empty folder, starts from one.
        QFile::remove(recording->fileURL().toLocalFile());
    }
    // A full disk ends the capture without being reported as a lost capture.
    EXPECT_EQ(lost.count(), 0);
}

// A write that breaks the file ends the capture as well, and the stop says
// what happened instead of "failed to start"; however little the file took,
// that is no "too short".
TEST_F(AudioRecorderTest, AWriteThatBreaksTheFileEndsTheCaptureAndTheStopSaysSo)
{
    QSignalSpy lost(recorder.get(), &Recorder::captureLost);
    // room is the number of bytes the fake writer accepts before failing with the row's error. For
    // example, 32000 bytes is 1 s, 8000 is 0.25 s, and 0 is nothing at all.
    const struct {
        const char* name;
        qint64 room;
        platform::AudioWriterError failure;
        Code code;
        const char* told;
    } cases[] = {
        {"no room", 2 * 16000,
         platform::AudioWriterError("Writing audio failed: No space left on device",
                                    platform::AudioWriterError::Cause::DiskFull),
         Code::DiskFull, "The disk is full: the recording could not be saved in "},
        {"nothing taken", 0,
         platform::AudioWriterError("Writing audio failed: No space left on device",
                                    platform::AudioWriterError::Cause::DiskFull),
         Code::DiskFull, "The disk is full: the recording could not be saved in "},
        {"input and output", 2 * 4000, platform::AudioWriterError("Writing audio failed: Input/output error"),
         Code::SavingFailed, "The recording could not be saved: Writing audio failed: Input/output error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lost.clear();
        log->clear();
        writers.roomOnDisk = c.room;
        writers.writeFailure = c.failure;
        start();
        record(1500ms);
        // Once a write itself fails, captureLost fires once per row, even when the cause is a full
        // disk.
        EXPECT_EQ(lost.count(), 1);
        EXPECT_FALSE(source.isRunning());
        EXPECT_EQ(scheduler.pendingCount(), 0u);
        EXPECT_TRUE(recorder->isRecording()) << "its owner finishes it";
        EXPECT_TRUE(notifications.added.empty()) << "the stop's failure is what the user is told";

        const QFuture<AudioRecording> stopped = stop();
        const std::optional<AudioRecorderError> error = failureAs<AudioRecorderError>(stopped);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), c.code);
        EXPECT_TRUE(error->errorDescription().startsWith(c.told)) << error->errorDescription().toStdString();
        // The log keeps the writer's raw message, while the user gets the reworded error checked
        // above.
        EXPECT_TRUE(recorderLog().contains(QStringLiteral("Asset writer failed: ") + c.failure.what()));
        // A file without its index cannot be played: it goes, and gives its room back.
        EXPECT_TRUE(recordingFiles().isEmpty());
        EXPECT_FALSE(recorder->isRecording());
        EXPECT_EQ(lost.count(), 1);
    }
}

// A crash mid-recording leaves a file without its index, which holds no
// playable audio but the room set aside for it: the next recorder removes
// it, and leaves the completed recordings (kept for a retry) and any file of
// another name alone.
TEST_F(AudioRecorderTest, RemovesTheRecordingsAnEarlierRunLeftUnfinished)
{
    // Made by hand, since no recorder has run yet to create it.
    ASSERT_TRUE(QDir().mkpath(folder()));
    const auto at = [&](const QString& name) { return QDir(folder()).filePath(name); };
    platform::FfmpegAudioFileWriterFactory encoder;
    const QString kept = at(QStringLiteral("recording_2025-03-01_10-00-00_aaaaaaaa.m4a"));
    // A complete recording from the real encoder (1.5 s appended, then finished), which the
    // cleanup must leave alone.
    const auto finished = encoder.create(kept, {16000, 1, 32000});
    ASSERT_TRUE(finished->append(ondral::test::richSignal(16000, 1.5)));
    finished->finish();
    // What a crash leaves: the file as it is while the audio arrives, and as a start leaves it.
    const QString crashed = at(QStringLiteral("recording_2025-03-01_10-05-00_bbbbbbbb.m4a"));
    const QString started = at(QStringLiteral("recording_2025-03-01_10-06-00_cccccccc.m4a"));
    {
        // The interrupted encoding is written outside the recordings folder; copies taken at two
        // moments stand for what a crash leaves.
        const QString writing = dir.filePath(QStringLiteral("writing.m4a"));
        const auto interrupted = encoder.create(writing, {16000, 1, 32000});
        // Copied right after creation, before any audio arrived.
        ASSERT_TRUE(QFile::copy(writing, started));
        ASSERT_TRUE(interrupted->append(ondral::test::richSignal(16000, 10.0)));
        // Copied after 10 s of audio but before finish, so it has audio but no index.
        ASSERT_TRUE(QFile::copy(writing, crashed));
    }
    const QString cutShort = at(QStringLiteral("recording_2025-03-01_10-07-00_dddddddd.m4a"));
    ASSERT_TRUE(QFile::copy(kept, cutShort));
    // A finished file missing its last 100 bytes must be removed like the unfinished ones.
    ASSERT_TRUE(QFile::resize(cutShort, QFileInfo(kept).size() - 100));
    const QString empty = at(QStringLiteral("recording_2025-03-01_10-08-00_eeeeeeee.m4a"));
    const QString another = at(QStringLiteral("dictation notes.m4a"));
    // Zero-byte files: one with a recording's name, which must go, and one with another name,
    // which must stay.
    for (const QString& path : {empty, another})
        ASSERT_TRUE(QFile(path).open(QIODevice::WriteOnly));
    ASSERT_EQ(recordingFiles().size(), 6);

    recorder = std::make_unique<AudioRecorder>(
        *devices, 16000.0, AudioRecorder::Services{source, writers, clock, scheduler, notifications, folder()});
    // Waits rather than checks at once, so the cleanup may finish after the constructor returns.
    EXPECT_TRUE(ondral::test::waitUntil([&] { return recordingFiles().size() == 2; })) << recordingFiles().join(", ").toStdString();
    // Name order puts the other file before the recording.
    EXPECT_EQ(recordingFiles(), (QStringList{QFileInfo(another).fileName(), QFileInfo(kept).fileName()}));
    for (const QString& path : {crashed, started, cutShort, empty})
        EXPECT_TRUE(log->messages(QStringLiteral("recording")).contains("Removed the unfinished recording " + QFileInfo(path).fileName()));
}

TEST_F(AudioRecorderTest, ChoosesTheSelectedInputOrFallsBackToTheDefault)
{
    devices->selectDevice(devices->availableDevices().last());  // the USB microphone
    start();
    EXPECT_EQ(source.startedDevices.last(), kUsb.uniqueId);
    ASSERT_TRUE(waitFor(recorder->cancelRecording()));

    // Rescripting without the USB microphone stands for unplugging it. The choice stays, and the
    // start falls back to the default with a log line and one notice.
    provider.script({kMic}, kMic);  // unplugged
    start();
    EXPECT_EQ(source.startedDevices.last(), kMic.uniqueId);
    EXPECT_TRUE(recorderLog().contains("Selected device not found: USB Mic, falling back to default"));
    ASSERT_TRUE(waitFor(recorder->cancelRecording()));
    // The user hears of it once while the microphone stays away, and again when it goes once more.
    const auto titles = [&] {
        QStringList titles;
        for (const platform::UserNotification& notification : notifications.added)
            titles << notification.title;
        return titles;
    };
    ASSERT_EQ(titles(), QStringList{"The chosen microphone is not connected"});
    EXPECT_EQ(notifications.added[0].body,
              "Ondral records from the default input “Built-in Microphone” instead of “USB Mic”. Connect it again or "
              "choose another microphone in the Audio settings.");
    // Absent, present, absent again: no new notice while it stays away, and a second one only
    // after it came back and left again.
    for (const bool plugged : {false, true, false}) {
        provider.script(plugged ? std::vector{kMic, kUsb} : std::vector{kMic}, kMic);
        start();
        ASSERT_TRUE(waitFor(recorder->cancelRecording()));
    }
    EXPECT_EQ(titles(), QStringList(2, "The chosen microphone is not connected"));

    provider.script({}, std::nullopt);
    const QFuture<void> started = recorder->startRecording();
    ASSERT_TRUE(waitFor(started));
    EXPECT_EQ(recorderErrorOf(started), Code::DeviceUnavailable);

    // With "System Default" chosen, discovery is not consulted.
    provider.script({kMic, kUsb}, kUsb);
    devices->selectDevice(AudioDevice::systemDefault());
    // The start takes the provider's current default, the USB microphone here, and the discovery
    // count must not grow.
    const int discoveries = provider.discoveries;
    start();
    EXPECT_EQ(source.startedDevices.last(), kUsb.uniqueId);
    EXPECT_EQ(provider.discoveries, discoveries);
}

// Without a sound server no device choice helps, whichever input is chosen:
// the start says to start the server. The device advice stays for an input
// that is gone while the server answers.
TEST_F(AudioRecorderTest, WithoutASoundServerTheStartSaysToStartOneRatherThanToChooseADevice)
{
    struct Case {
        const char* name;
        bool usbChosen;
        bool serverAnswers;
        std::optional<QString> openFails;  // the input is listed, but opening it fails
        Code expected;
    };
    const std::vector<Case> cases{
        {"no server, System Default chosen", false, false, {}, Code::SoundServerUnavailable},
        {"no server, a microphone chosen", true, false, {}, Code::SoundServerUnavailable},
        {"the server goes while the input opens", false, false, QStringLiteral("Connection terminated"),
         Code::SoundServerUnavailable},
        {"a server without inputs", true, true, {}, Code::DeviceUnavailable},
        {"a server that cannot open the input", false, true, QStringLiteral("busy"), Code::CaptureUnavailable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from an answering server with both microphones refreshed, so the choice
        // below can name the USB one.
        provider.script({kMic, kUsb}, kMic);
        provider.serverAnswers = true;
        devices->refreshDevices();
        devices->selectDevice(c.usbChosen ? devices->availableDevices().last() : AudioDevice::systemDefault());
        // Without an open failure the device list is emptied; with one, the input stays listed and
        // only opening it fails.
        if (!c.openFails)
            provider.script({}, std::nullopt);
        // Set after the choice, so the choice is made while the server still answers.
        provider.serverAnswers = c.serverAnswers;
        source.startFailure = c.openFails;

        const QFuture<void> started = recorder->startRecording();
        ASSERT_TRUE(waitFor(started));
        const std::optional<AudioRecorderError> error = failureAs<AudioRecorderError>(started);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), c.expected);
        EXPECT_FALSE(recorder->isRecording());
        EXPECT_TRUE(recordingFiles().isEmpty());
        EXPECT_TRUE(notifications.added.empty()) << "no device choice is a remedy for a missing server";
    }
    // Once the server answers again, the next start records.
    provider.script({kMic}, kMic);
    provider.serverAnswers = true;
    source.startFailure.reset();
    start();
}

TEST_F(AudioRecorderTest, FileSizeLimitKeepsTheOversizedFile)
{
    // One size at the limit and one a byte over it, which shows the limit is inclusive.
    for (qint64 size : {AudioRecorder::kMaximumFileSize, AudioRecorder::kMaximumFileSize + 1}) {
        SCOPED_TRACE(size);
        // The fake writer makes the finished file exactly this size.
        writers.finishedFileSize = size;
        start();
        record(1200ms);
        const QFuture<AudioRecording> stopped = stop();
        const QString path = writers.last().path;
        EXPECT_EQ(QFileInfo(path).size(), size);
        if (size == AudioRecorder::kMaximumFileSize) {
            const std::optional<AudioRecording> recording = resultOf(stopped);
            ASSERT_TRUE(recording);
            EXPECT_EQ(recording->fileSize(), size);
        } else {
            const auto error = failureAs<AudioRecorderError>(stopped);
            ASSERT_TRUE(error);
            EXPECT_EQ(error->code(), Code::FileTooLarge);
            EXPECT_EQ(error->fileSize(), size);
            EXPECT_EQ(error->maximumSize(), AudioRecorder::kMaximumFileSize);
            EXPECT_EQ(error->errorDescription(), "File too large: 53MB (maximum: 52MB)");
            // A file over the limit stays on disk after the failed stop; the test removes it
            // below.
            EXPECT_TRUE(QFile::exists(path));
        }
        EXPECT_FALSE(recorder->isRecording());
        QFile::remove(path);
    }
}

TEST_F(AudioRecorderTest, AFileThatCannotBeFinishedIsRemoved)
{
    // The encoder fails at the end.
    writers.finishFailure = QStringLiteral("Input/output error");
    start();
    record(1500ms);
    QFuture<AudioRecording> stopped = stop();
    const auto error = failureAs<AudioRecorderError>(stopped);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), Code::SavingFailed) << "told as the save that failed, not as a start";
    EXPECT_EQ(error->errorDescription(), "The recording could not be saved: Input/output error");
    EXPECT_TRUE(recorderLog().contains("Asset writer failed: Input/output error"));
    // The writer that could not finish leaves no file behind.
    EXPECT_TRUE(recordingFiles().isEmpty());
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_EQ(recorder->recordingDuration(), 0.0);

    // No audio ever arrived, however long the input claimed to run: nothing was recorded, and no file stays.
    writers.finishFailure.reset();
    start();
    // Ticks with no audio pushed keep the recording's duration at zero, so the stop rejects it as
    // too short.
    scheduler.advance(1500ms);
    stopped = stop();
    EXPECT_EQ(recorderErrorOf(stopped), Code::RecordingTooShort);
    EXPECT_TRUE(recordingFiles().isEmpty());
}

TEST_F(AudioRecorderTest, PublishesLevelsEveryTickAndFallsToSilenceWithoutAudio)
{
    start();
    QSignalSpy levels(recorder.get(), &Recorder::audioLevelChanged);
    // Full-scale samples in both directions give a level of exactly 1.0, though only the next tick
    // publishes it.
    source.push(ondral::test::pcm({32767, -32767}));
    EXPECT_EQ(recorder->audioLevel(), 0.0f);  // published by the timer, not per buffer
    scheduler.advance(50ms);
    EXPECT_EQ(recorder->audioLevel(), 1.0f);
    // Buffers without a whole sample leave the level as it was.
    source.push(ondral::test::pcm(std::vector<std::int16_t>(160, 32767)));
    source.push(QByteArray());
    source.push(QByteArray(1, '\0'));
    // The 160 full-scale samples keep the level at 1.0; the empty and one-byte buffers hold no
    // whole 16-bit sample.
    scheduler.advance(50ms);
    EXPECT_EQ(recorder->audioLevel(), 1.0f);
    // The spy was attached after start, so its one emission is the rise to 1.0.
    EXPECT_EQ(levels.count(), 1);  // equal values are not announced again
    // Nothing arrives: after a tick the meter still shows the last audio, then silence.
    scheduler.advance(50ms);
    EXPECT_EQ(recorder->audioLevel(), 1.0f);
    // The second tick without audio publishes silence, the second announced change.
    scheduler.advance(50ms);
    EXPECT_EQ(recorder->audioLevel(), 0.0f);
    EXPECT_EQ(levels.count(), 2);
    EXPECT_TRUE(recorder->isRecording());
    // Audio again: the meter follows it.
    source.pushTone(0.05, 0.5);
    scheduler.advance(50ms);
    EXPECT_GT(recorder->audioLevel(), 0.5f);
}

TEST_F(AudioRecorderTest, AStopUnderWayOwnsTheRecording)
{
    start();
    record(2000ms);
    // The stop is requested but not awaited, so the calls below arrive while it runs.
    QFuture<AudioRecording> stopping = recorder->stopRecording();
    EXPECT_EQ(recorderErrorOf(recorder->stopRecording()), Code::NotRecording);
    // A cancel during a stop completes without discarding anything: the stop keeps the file and no
    // cancel is logged.
    QFuture<void> cancelled = recorder->cancelRecording();
    ASSERT_TRUE(waitFor(stopping));
    ASSERT_TRUE(waitFor(cancelled));
    const std::optional<AudioRecording> recording = resultOf(stopping);
    ASSERT_TRUE(recording);
    EXPECT_TRUE(QFile::exists(recording->fileURL().toLocalFile()));
    EXPECT_FALSE(recorderLog().contains("Recording canceled"));
}

}  // namespace
