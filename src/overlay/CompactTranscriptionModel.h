#pragma once

#include "overlay/TranscriptionViewModel.h"

#include <chrono>
#include <exception>
#include <optional>

namespace ondral {

enum class PermissionType;

// Which permission alert a failed dictation calls for, if any: the
// microphone's when the error is the refused microphone or its description
// names the microphone or audio; Accessibility's when it names accessibility
// or the keyboard; when it only speaks of a permission, the one(s) missing
// now (the microphone's when none is). A failure that says the input device
// is missing while the microphone is granted calls for none, nor does one
// without a sound server: the error line tells it, and no permission would help.
std::optional<PermissionType> permissionAlertFor(const std::exception_ptr& error, const QString& description,
                                                 bool microphoneAuthorized, bool accessibilityGranted);

// The state of the compact overlay: the clock, the level history (50 levels,
// back to zeros whenever recording ends), the middle slot (waveform or error
// line), the stop or cancel button. It keeps the shortcut manager's recording flag in
// step with the dictation, presents the permission alert a failure calls
// for, and asks for the overlay to close 0.5 s after a completed dictation,
// and at once when nothing is recorded or transcribed any more unless the
// overlay stays.
class CompactTranscriptionModel : public TranscriptionViewModel {
    Q_OBJECT
public:
    static constexpr int kLevelCount = 50;
    static constexpr std::chrono::milliseconds kHideAfterCompleted{500};
    // Levels above this are logged.
    static constexpr float kLoggedLevel = 0.1f;

    enum class MiddleSlot { Waveform, Error };

    explicit CompactTranscriptionModel(const OverlayEnvironment& environment, QObject* parent = nullptr);
    ~CompactTranscriptionModel() override;

    // Recording, processing or transcribing (the clock names the last two).
    bool showsTime() const;
    MiddleSlot middleSlot() const;
    // "Processing audio..." or "Transcribing...", while those run.
    std::optional<QString> processingStage() const;
    bool isStopEnabled() const { return isRecording(); }
    // The cancel button takes the stop button's place once the recording has
    // ended: while it is transcribed, and after a failure (to dismiss it).
    bool showsCancel() const;

    // The stop button; a refusal is dropped.
    void stop();
    // The cancel button: the dictation is abandoned (its recording stays on
    // disk unless audio is ephemeral).
    void cancel();
    // The error line's retry: the failed dictation's recording is sent again
    // (or, when it kept none, a new recording starts); a failure shows in the state.
    void retry();

protected:
    void handleStateChange() override;

private:
    void checkPermissionError();
};

}  // namespace ondral
