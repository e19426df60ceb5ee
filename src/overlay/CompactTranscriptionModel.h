#pragma once

#include "overlay/OverlayEnvironment.h"
#include "overlay/OverlayTasks.h"

#include <QDateTime>
#include <QObject>

#include <chrono>
#include <exception>
#include <optional>

namespace ondral {

class TranscriptionState;
enum class PermissionType;

// Which permission alert a failed dictation calls for, if any: the
// microphone's when the error is the refused microphone or its description
// names the microphone or audio; Accessibility's when it names accessibility
// or the keyboard; when it only speaks of a permission, the one(s) missing
// now (the microphone's when none is). A failure that says the input device
// is missing while the microphone is granted calls for none: the error line
// tells it, and no permission would help.
std::optional<PermissionType> permissionAlertFor(const std::exception_ptr& error, const QString& description,
                                                 bool microphoneAuthorized, bool accessibilityGranted);

// The state of the compact overlay: the clock, the level history (50 levels,
// taken while recording, back to zeros whenever recording ends), the middle
// slot (waveform or error line), the stop button. It keeps the shortcut
// manager's recording flag in step with the dictation, presents the
// permission alert a failure calls for, and asks for the overlay to close
// 0.5 s after a completed dictation (withdrawn when a new one starts or the
// view goes).
class CompactTranscriptionModel : public QObject {
    Q_OBJECT
public:
    static constexpr int kLevelCount = 50;
    static constexpr std::chrono::milliseconds kHideAfterCompleted{500};
    // Levels above this are logged.
    static constexpr float kLoggedLevel = 0.1f;

    enum class MiddleSlot { Waveform, Error };

    explicit CompactTranscriptionModel(const OverlayEnvironment& environment, QObject* parent = nullptr);
    ~CompactTranscriptionModel() override;

    // The view came on screen (starts sampling) or left it for good (stops
    // sampling, withdraws a pending close).
    void appear();
    void disappear();

    const TranscriptionState& state() const;
    // Recording, processing or transcribing.
    bool showsTime() const;
    MiddleSlot middleSlot() const;
    bool isRecording() const;
    bool isProcessing() const;
    // "Processing audio..." or "Transcribing...", while those run.
    std::optional<QString> processingStage() const;
    bool isStopEnabled() const { return isRecording(); }
    const std::vector<float>& audioLevels() const { return levels_.levels(); }
    std::optional<QDateTime> recordingStartTime() const;

    // The stop button; a refusal is dropped.
    void stop();
    // The error line's retry: back to idle, then a new recording; a failed
    // start shows in the state.
    void retry();

    bool isHidePending() const { return hide_.isPending(); }

signals:
    void changed();
    void levelsChanged();

private:
    void handleStateChange();
    void checkPermissionError();

    OverlayEnvironment environment_;
    LevelSampler levels_;
    HideRequest hide_;
};

}  // namespace ondral
