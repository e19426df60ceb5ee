#pragma once

#include "overlay/TranscriptionViewModel.h"

#include <QImage>

#include <chrono>

namespace ondral {

// The state of the heads-up overlay: the application that will receive the
// text, the clock, the level history (45 levels), what the level line
// shows, the hover
// flag, and the requests to close the overlay (0.8 s after a completed
// dictation, 3.0 s after a failed one, at once after the user's cancel or
// when nothing is recorded or transcribed any more).
//
// Presets: the view shows no preset and never changes one; the preset-change
// toast of its own panel names a new one.
class HUDTranscriptionModel : public TranscriptionViewModel {
    Q_OBJECT
public:
    static constexpr int kLevelCount = 45;
    static constexpr std::chrono::milliseconds kHideAfterCompleted{800};
    static constexpr std::chrono::milliseconds kHideAfterFailed{3000};
    static inline const QString kPlaceholderAppName = QStringLiteral("Active App");

    enum class LevelLine { Waveform, Error };

    explicit HUDTranscriptionModel(const OverlayEnvironment& environment, QObject* parent = nullptr);
    ~HUDTranscriptionModel() override;

    // Also reads the front application.
    void appear() override;

    LevelLine levelLine() const;
    // The failure's description, in its short form where it has one (the
    // notice tells the whole); the error takes the card's content (the top
    // row steps aside for it).
    QString errorText() const;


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

signals:
    void hoveredChanged(bool hovered);

protected:
    void handleStateChange() override;

private:
    void refreshFrontApplication();

    QString appName_;
    QImage appIcon_;
    bool hovered_ = false;
};

}  // namespace ondral
