#pragma once

#include "overlay/OverlayEnvironment.h"
#include "overlay/OverlayTasks.h"

#include <QDateTime>
#include <QImage>
#include <QObject>

#include <chrono>
#include <optional>

namespace ondral {

class TranscriptionState;

// The state of the heads-up overlay: the application that will receive the
// text, the level history (45 levels, taken while recording), what the
// level line shows, the hover flag, and the requests to close the overlay
// (0.8 s after a completed dictation, 3.0 s after a failed one, at once
// after the user's cancel). A new dictation withdraws a pending request.
//
// Presets: the view shows no preset and never changes one; the preset-change
// toast of its own panel names a new one.
class HUDTranscriptionModel : public QObject {
    Q_OBJECT
public:
    static constexpr int kLevelCount = 45;
    static constexpr std::chrono::milliseconds kHideAfterCompleted{800};
    static constexpr std::chrono::milliseconds kHideAfterFailed{3000};
    static inline const QString kPlaceholderAppName = QStringLiteral("Active App");

    enum class LevelLine { Waveform, Error };

    explicit HUDTranscriptionModel(const OverlayEnvironment& environment, QObject* parent = nullptr);
    ~HUDTranscriptionModel() override;

    // The view came on screen (reads the front application, starts sampling)
    // or left it for good (stops sampling, withdraws a pending close).
    void appear();
    void disappear();

    const TranscriptionState& state() const;
    LevelLine levelLine() const;
    // The failure's description, in the error line.
    QString errorText() const;
    bool isRecording() const;
    bool isProcessing() const;
    const std::vector<float>& audioLevels() const { return levels_.levels(); }
    std::optional<QDateTime> recordingStartTime() const;

    // The front application's name, "Active App" while none is known.
    QString appName() const;
    // Null while none is known: the view draws a placeholder.
    const QImage& appIcon() const { return appIcon_; }

    bool isHovered() const { return hovered_; }
    void setHovered(bool hovered);

    // Cancel button: cancels the dictation, then asks for the overlay to close.
    void cancel();
    // Stop button: stops the recording; a refusal (nothing recording) is dropped.
    void stop();

    bool isHidePending() const { return hide_.isPending(); }

signals:
    // The state, the start time or the front application changed.
    void changed();
    void levelsChanged();
    void hoveredChanged(bool hovered);

private:
    void refreshFrontApplication();
    void handleStateChange();

    OverlayEnvironment environment_;
    LevelSampler levels_;
    HideRequest hide_;
    QString appName_;
    QImage appIcon_;
    bool hovered_ = false;
};

}  // namespace ondral
