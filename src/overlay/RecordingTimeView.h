#pragma once

#include "overlay/RecordingClock.h"

#include <QWidget>

namespace ondral::platform {
class Clock;
class Scheduler;
}  // namespace ondral::platform

namespace ondral {

// The recording clock as a small dark capsule: a waveform glyph and the
// elapsed time ("1:07"). It ticks while it is on screen and sets its own
// fonts and colours.
class RecordingTimeView : public QWidget {
    Q_OBJECT
public:
    explicit RecordingTimeView(std::optional<QDateTime> startTime, QWidget* parent = nullptr);
    RecordingTimeView(std::optional<QDateTime> startTime, const platform::Clock& clock, platform::Scheduler& scheduler,
                      QWidget* parent = nullptr);

    void setStartTime(std::optional<QDateTime> startTime) { clock_.setStartTime(std::move(startTime)); }
    // A text shown in place of the time ("Transcribing…"); none shows the time.
    void setLabel(std::optional<QString> label);
    const RecordingClock& clock() const { return clock_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();

    RecordingClock clock_;
    std::optional<QString> label_;
    QString shownText_;
};

}  // namespace ondral
