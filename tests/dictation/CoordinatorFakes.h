#pragma once

// Scriptable stand-ins for the coordinator's collaborators. Each answers at
// once unless told to hold its answer, which the test then gives by hand.

#include "audio/AudioRecorderError.h"
#include "audio/AudioRecording.h"
#include "audio/Recorder.h"
#include "dictation/PasteClient.h"
#include "dictation/TextPostProcessor.h"
#include "dictation/TranscriptionEngine.h"
#include "platform/Clock.h"
#include "platform/Scheduler.h"

#include <QDir>
#include <QFile>
#include <QPromise>
#include <QStringList>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

namespace ondral::test {

// A promise for a held answer; a new one replaces what was held before.
template <typename T>
class HeldAnswer {
public:
    QFuture<T> hold()
    {
        promise_ = std::make_shared<QPromise<T>>();
        promise_->start();
        return promise_->future();
    }
    bool isHeld() const { return promise_ && !promise_->future().isFinished(); }
    // Whether the held answer's future was cancelled by its receiver.
    bool wasCanceled() const { return promise_ && promise_->isCanceled(); }

    template <typename... V>
    void give(V&&... value)
    {
        if constexpr (sizeof...(V) > 0)
            promise_->addResult(std::forward<V>(value)...);
        promise_->finish();
    }
    void fail(std::exception_ptr error)
    {
        promise_->setException(error);
        promise_->finish();
    }

private:
    std::shared_ptr<QPromise<T>> promise_;
};

template <typename T>
QFuture<T> failedWith(std::exception_ptr error)
{
    QPromise<T> promise;
    promise.start();
    promise.setException(error);
    promise.finish();
    return promise.future();
}

// Records into nothing: each stop hands over a new small file in `folder`.
class FakeRecorder final : public Recorder {
public:
    explicit FakeRecorder(QString folder) : folder_(std::move(folder)) { }

    // From now on the microphone takes `start` to deliver and a stop `stop`
    // to finish the file, on `scheduler`'s clock, and a recording shorter
    // than the real recorder's minimum is refused as that recorder refuses it.
    void takeTime(platform::Scheduler& scheduler, const platform::Clock& clock, std::chrono::milliseconds start,
                  std::chrono::milliseconds stop)
    {
        timing_.emplace(Timing{scheduler, clock, start, stop});
    }

    bool isRecording() const override { return recording_; }
    float audioLevel() const override { return 0.0f; }
    double recordingDuration() const override { return 0.0; }
    std::optional<QDateTime> recordingStartTime() const override { return startedAt_; }

    QFuture<void> startRecording() override
    {
        calls << QStringLiteral("start");
        if (startError)
            return failedWith<void>(startError);
        if (holdStart)
            return start.hold().then([this] { recording_ = true; });
        if (timing_) {
            auto started = std::make_shared<QPromise<void>>();
            started->start();
            timing_->scheduler.after(timing_->start, [this, started] {
                recording_ = true;
                startedAt_ = timing_->clock.now();
                started->finish();
            });
            return started->future();
        }
        recording_ = true;
        return QtFuture::makeReadyFuture();
    }

    QFuture<AudioRecording> stopRecording() override
    {
        calls << QStringLiteral("stop");
        if (!recording_)
            return failedWith<AudioRecording>(
                std::make_exception_ptr(AudioRecorderError(AudioRecorderError::Code::NotRecording)));
        recording_ = false;
        if (stopError)
            return failedWith<AudioRecording>(stopError);
        if (holdStop)
            return stop.hold();
        if (timing_) {
            const std::optional<QDateTime> startedAt = std::exchange(startedAt_, std::nullopt);
            const double seconds = startedAt ? startedAt->msecsTo(timing_->clock.now()) / 1000.0 : 0.0;
            auto stopped = std::make_shared<QPromise<AudioRecording>>();
            stopped->start();
            timing_->scheduler.after(timing_->stop, [this, stopped, seconds] {
                if (seconds < 1.0)
                    stopped->setException(std::make_exception_ptr(AudioRecorderError::recordingTooShort(seconds)));
                else
                    stopped->addResult(newRecording());
                stopped->finish();
            });
            return stopped->future();
        }
        return QtFuture::makeReadyFuture(newRecording());
    }

    // Gives the held stop its recording.
    void finishStop() { stop.give(newRecording()); }

    QFuture<void> cancelRecording() override
    {
        calls << QStringLiteral("cancel");
        recording_ = false;
        startedAt_.reset();
        if (holdCancel)
            return cancel.hold();
        return QtFuture::makeReadyFuture();
    }

    void reset() override { calls << QStringLiteral("reset"); }

    void reachMaximumDuration() { emit maximumDurationReached(); }
    void loseCapture() { emit captureLost(); }
    void fillDisk() { emit diskFull(); }

    // The file of the last recording handed over.
    QString lastFile;
    QStringList calls;
    std::exception_ptr startError;
    std::exception_ptr stopError;
    bool holdStart = false;
    bool holdStop = false;
    bool holdCancel = false;
    HeldAnswer<void> start;
    HeldAnswer<AudioRecording> stop;
    HeldAnswer<void> cancel;

private:
    AudioRecording newRecording()
    {
        lastFile = QDir(folder_).filePath(QStringLiteral("recording_%1.m4a").arg(++count_));
        QFile file(lastFile);
        if (file.open(QIODevice::WriteOnly))
            file.write("audio");
        return AudioRecording(QUrl::fromLocalFile(lastFile), Duration(2.0), 16000.0, 1, 32000);
    }

    struct Timing {
        platform::Scheduler& scheduler;
        const platform::Clock& clock;
        std::chrono::milliseconds start;
        std::chrono::milliseconds stop;
    };

    QString folder_;
    bool recording_ = false;
    int count_ = 0;
    std::optional<Timing> timing_;
    std::optional<QDateTime> startedAt_;
};

// Transcribes every recording as `text` (followed by its number when
// `numbered`: "hello world 1", "hello world 2"), or fails with `error`.
class FakeEngine final : public TranscriptionEngine {
public:
    QFuture<TranscriptionResult> transcribe(const AudioRecording& recording,
                                            const std::optional<QString>& language) override
    {
        recordings.push_back(recording);
        languages.push_back(language);
        answers.emplace_back();
        QFuture<TranscriptionResult> future = answers.back().hold();
        answer = answers.back();
        if (!hold)
            respond();
        return future;
    }

    // Gives the held answer to the transcription `index` (counted from 0), the last one by default.
    void respond(std::optional<std::size_t> index = std::nullopt)
    {
        const std::size_t i = index.value_or(answers.size() - 1);
        if (error)
            return answers[i].fail(error);
        const QString content = numbered ? QStringLiteral("%1 %2").arg(text).arg(i + 1) : text;
        lastResult.emplace(
            TranscriptionResult(QUuid::createUuid(), TranscriptionText(content), QStringLiteral("en"),
                                QStringLiteral("supabase:openai:whisper-1"), Duration(1.5),
                                {TranscriptionSegment{QUuid::createUuid(), content, Duration(0.0), Duration(1.0)}},
                                recordings[i].id(), QDateTime(QDate(2026, 3, 1), QTime(12, 0, 10), Qt::UTC)));
        answers[i].give(*lastResult);
    }

    QString text = QStringLiteral("hello world");
    bool numbered = false;
    std::exception_ptr error;
    bool hold = false;
    std::vector<AudioRecording> recordings;
    std::vector<std::optional<QString>> languages;  // asked for with each recording
    std::optional<TranscriptionResult> lastResult;  // the last one given
    // One for each transcription, and the last one.
    std::vector<HeldAnswer<TranscriptionResult>> answers;
    HeldAnswer<TranscriptionResult> answer;
};

// Appends `suffix`, or fails with `error`.
class FakePostProcessor final : public TextPostProcessor {
public:
    QFuture<QString> process(const QString& text) override
    {
        texts << text;
        QFuture<QString> future = answer.hold();
        if (!hold)
            respond();
        return future;
    }

    void respond()
    {
        if (error)
            return answer.fail(error);
        answer.give(texts.back() + suffix);
    }

    QString suffix = QStringLiteral(" (corrected)");
    std::exception_ptr error;
    bool hold = false;
    QStringList texts;
    HeldAnswer<QString> answer;
};

class FakePasteClient final : public PasteClient {
public:
    void paste(const QString& text) override { pasted << text; }
    QStringList pasted;
};

}  // namespace ondral::test
