#pragma once

#include "overlay/DesignSystem.h"
#include "platform/Scheduler.h"

#include <QGradientStops>
#include <QWidget>

#include <chrono>
#include <optional>
#include <vector>

class QPainter;

namespace ondral::platform {
class Clock;
}

namespace ondral {

// One bar of the waveform: its height from its amplitude, and its look by state
// (recording is tested before processing).
struct SimpleWaveformBar {
    struct Look {
        QGradientStops gradient;  // top to bottom
        DesignSystem::Shadow glow;
        QColor outline;
        qreal outlineWidth = 0;
    };

    double amplitude = 0;
    double barWidth = 0;
    double minHeight = 0;
    double maxHeight = 0;
    bool isRecording = false;
    bool isProcessing = false;

    double height() const { return minHeight + (maxHeight - minHeight) * amplitude; }
    static Look look(bool isRecording, bool isProcessing);
    // Draws the bar as a capsule filling `frame`, without its glow.
    void paint(QPainter& painter, const QRectF& frame) const;
};

// The heights the bars show while they ease (0.15 s, ease-out) toward the
// heights of the latest render.
class BarHeightAnimator {
public:
    static constexpr std::chrono::milliseconds kDuration{150};

    void setTargets(const std::vector<double>& targets, std::chrono::nanoseconds now);
    std::vector<double> heights(std::chrono::nanoseconds now) const;

private:
    struct Bar {
        double from;
        double to;
    };
    std::vector<Bar> bars_;
    std::chrono::nanoseconds startedAt_{0};
};

// The live waveform: as many bars as fit its width, drawn from the host's level
// history. An animation phase advances 30 times a second while it is on
// screen, so the bars breathe at rest, move gently while processing and
// follow the voice while recording.
class LiveRecordingWaveform : public QWidget {
    Q_OBJECT
public:
    struct Style {
        Qt::Alignment alignment = Qt::AlignVCenter;  // Qt::AlignBottom or Qt::AlignVCenter
        double barWidth = 3.5;
        double barSpacing = 2.5;
        double minBarHeight = 2;
        double maxBarHeight = 32;
    };

    explicit LiveRecordingWaveform(const Style& style, QWidget* parent = nullptr);
    LiveRecordingWaveform(const Style& style, const platform::Clock& clock, platform::Scheduler& scheduler,
                          QWidget* parent = nullptr);
    ~LiveRecordingWaveform() override;

    void setAudioLevels(std::vector<float> levels);
    void setRecording(bool recording);
    void setProcessing(bool processing);
    // A caption of the processing step; kept for accessibility, not drawn.
    void setProcessingStage(std::optional<QString> stage);

    const std::vector<float>& audioLevels() const { return levels_; }
    bool isRecording() const { return recording_; }
    bool isProcessing() const { return processing_; }
    const Style& style() const { return style_; }
    double phase() const { return phase_; }
    bool isAnimating() const { return tick_ != nullptr; }

    // The bars of the current width, state and phase.
    std::vector<SimpleWaveformBar> bars() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void render();
    void stopTicking();

    Style style_;
    const platform::Clock& clock_;
    platform::Scheduler& scheduler_;
    std::vector<float> levels_;
    bool recording_ = false;
    bool processing_ = false;
    std::optional<QString> processingStage_;
    double phase_ = 0;
    platform::ScheduledTaskHandle tick_;
    BarHeightAnimator heights_;
};

}  // namespace ondral
