#pragma once

#include "dictation/TranscriptionState.h"
#include "overlay/OverlayEnvironment.h"
#include "overlay/OverlayTasks.h"

#include <QDateTime>
#include <QObject>

#include <optional>
#include <vector>

namespace ondral {

// What the heads-up and the compact view share: the dictation as their
// clock (or that it is being transcribed) and waveform show it, a level history taken every 0.05 s while
// recording and while the view is on screen, and the request to close the
// overlay: at once when nothing is recorded or transcribed any more (unless
// the overlay stays), withdrawn when a new dictation starts or the view goes.
class TranscriptionViewModel : public QObject {
    Q_OBJECT
public:
    static inline const QString kTranscribingLabel = QStringLiteral("Transcribing…");
    static inline const QString kStartingLabel = QStringLiteral("Starting…");

    ~TranscriptionViewModel() override;

    // The view came on screen (starts sampling) or left it for good (stops
    // sampling, withdraws a pending close).
    virtual void appear();
    virtual void disappear();

    const TranscriptionState& state() const;
    // What the clock and the waveform show: the state's, but while the view
    // goes after a completed dictation, the look it had until then, so its
    // last frames do not look like a new dictation (0:00, idle bars).
    bool isRecording() const;
    // Processing or transcribing.
    bool isProcessing() const;
    const std::vector<float>& audioLevels() const { return levels_.levels(); }
    std::optional<QDateTime> recordingStartTime() const;
    // What the clock shows in place of the time: "Starting…" until the
    // microphone delivers, and once the recording has stopped "Transcribing…"
    // until the text is there (saying so when the length limit stopped it),
    // or, while push-to-talk is held for the next dictation, that it waits
    // for this one.
    std::optional<QString> clockLabel() const;
    bool isHidePending() const { return hide_.isPending(); }

signals:
    // The state or the recording's start changed.
    void changed();
    void levelsChanged();

protected:
    TranscriptionViewModel(const OverlayEnvironment& environment, int levelCount, QObject* parent);

    // Each view's own reaction to a new state, before changed() is emitted.
    virtual void handleStateChange() = 0;

    // The kind of state whose look the view shows (see isRecording()).
    TranscriptionState::Kind shownKind() const { return shownKind_; }

    OverlayEnvironment environment_;
    LevelSampler levels_;
    HideRequest hide_;

private:
    TranscriptionState::Kind shownKind_;
};

}  // namespace ondral
