#pragma once

#include "overlay/CompactTranscriptionModel.h"

#include <QWidget>

namespace ondral {

class CompactControlButton;
class LiveRecordingWaveform;
class RecordingTimeView;
class SymbolButton;

// The error line of the compact overlay: a warning sign, "Model error" and a
// retry button. It does not show the error itself.
class CompactErrorView : public QWidget {
    Q_OBJECT
public:
    static inline const QString kText = QStringLiteral("Model error");

    explicit CompactErrorView(QWidget* parent = nullptr);

    SymbolButton* retryButton() const { return retry_; }

signals:
    void retryRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    SymbolButton* retry_;
};

// The overlay of the compact style while a dictation runs: a dark 300 x 44
// capsule with the clock, the live waveform (or the error line) and a round
// stop button (a cancel button once the recording has ended), with a
// 12-pixel margin around it for its shadow (324 x 68).
class CompactTranscriptionView : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize kCapsuleSize{300, 44};
    static constexpr int kMargin = 12;

    explicit CompactTranscriptionView(const OverlayEnvironment& environment, QWidget* parent = nullptr);
    ~CompactTranscriptionView() override;

    CompactTranscriptionModel& model() { return model_; }
    QRect capsuleRect() const;

    RecordingTimeView* timeView() const { return time_; }
    LiveRecordingWaveform* waveform() const { return waveform_; }
    CompactErrorView* errorView() const { return error_; }
    CompactControlButton* stopButton() const { return stop_; }
    CompactControlButton* cancelButton() const { return cancel_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void sync();
    void declareShape();

    CompactTranscriptionModel model_;
    RecordingTimeView* time_;
    LiveRecordingWaveform* waveform_;
    CompactErrorView* error_;
    CompactControlButton* stop_;
    CompactControlButton* cancel_;
};

}  // namespace ondral
