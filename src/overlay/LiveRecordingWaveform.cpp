/*
 * Draws the live waveform. render() turns the level history, the state and the phase into one
 * target height per bar and hands those targets to BarHeightAnimator. paintEvent samples the
 * animator on each paint, so the bars ease toward their targets. A scheduler tick, running only
 * between show and hide, advances the phase and re-renders. Each setter, resize or tick restarts
 * the 150 ms ease from the heights currently shown. Bars are painted as capsules over one blurred
 * shadow of their combined silhouette.
 */
#include "overlay/LiveRecordingWaveform.h"

#include "overlay/Painting.h"
#include "overlay/WaveformMath.h"
#include "platform/Clock.h"

#include <QPainter>
#include <QPointer>

#include <algorithm>

namespace ondral {

SimpleWaveformBar::Look SimpleWaveformBar::look(bool isRecording, bool isProcessing)
{
    auto white = [](float alpha) { return QColor::fromRgbF(1, 1, 1, alpha); };
    auto blue = [](float alpha) {
        QColor color = DesignSystem::SystemColors::blue();
        color.setAlphaF(alpha);
        return color;
    };
    // Recording wins when both flags are set; the idle look has a faint two-stop gradient and no
    // glow. Its outline width is 0, so paint skips the stroke.
    if (isRecording)
        return {{{0.0, white(0.95f)}, {0.5, white(0.8f)}, {1.0, white(0.6f)}}, {white(0.6f), 3.5, 0, 1}, white(0.25f), 0.5};
    if (isProcessing)
        return {{{0.0, blue(0.9f)}, {0.5, blue(0.7f)}, {1.0, blue(0.5f)}}, {blue(0.4f), 2.5, 0, 1}, blue(0.2f), 0.5};
    return {{{0.0, white(0.4f)}, {1.0, white(0.2f)}}, {Qt::transparent, 0, 0, 1}, Qt::transparent, 0};
}

void SimpleWaveformBar::paint(QPainter& painter, const QRectF& frame) const
{
    const Look style = look(isRecording, isProcessing);
    const QPainterPath shape = overlay::capsule(frame);
    QLinearGradient gradient(frame.topLeft(), frame.bottomLeft());
    gradient.setStops(style.gradient);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawPath(shape);
    // Only the recording and processing looks have an outline.
    if (style.outlineWidth > 0) {
        painter.setPen(QPen(style.outline, style.outlineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(shape);
    }
}

void BarHeightAnimator::setTargets(const std::vector<double>& targets, std::chrono::nanoseconds now)
{
    // Each bar starts from the height it shows now, so retargeting mid-ease carries on without a
    // jump. Bars new to this count start at their target, and bars beyond the new count are
    // dropped.
    const std::vector<double> current = heights(now);
    bars_.resize(targets.size());
    for (std::size_t i = 0; i < targets.size(); ++i)
        bars_[i] = {i < current.size() ? current[i] : targets[i], targets[i]};
    startedAt_ = now;
}

std::vector<double> BarHeightAnimator::heights(std::chrono::nanoseconds now) const
{
    // Progress since the last setTargets, clamped to 0..1: 75 ms gives t = 0.5, and anything from
    // 150 ms on holds the targets exactly.
    const double t = std::clamp(std::chrono::duration<double>(now - startedAt_) / kDuration, 0.0, 1.0);
    static const QEasingCurve curve = overlay::easeOut();
    const double eased = curve.valueForProgress(t);
    std::vector<double> result(bars_.size());
    for (std::size_t i = 0; i < bars_.size(); ++i)
        result[i] = bars_[i].from + (bars_[i].to - bars_[i].from) * eased;
    return result;
}

LiveRecordingWaveform::LiveRecordingWaveform(const Style& style, QWidget* parent)
    : LiveRecordingWaveform(style, platform::Clock::system(), platform::Scheduler::main(), parent)
{
}

LiveRecordingWaveform::LiveRecordingWaveform(const Style& style, const platform::Clock& clock,
                                             platform::Scheduler& scheduler, QWidget* parent)
    : QWidget(parent), style_(style), clock_(clock), scheduler_(scheduler)
{
    setObjectName(QStringLiteral("liveWaveform"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(tr("Audio level"));
    // Rendering once here gives the animator targets before the first paint.
    render();
}

LiveRecordingWaveform::~LiveRecordingWaveform()
{
    stopTicking();
}

void LiveRecordingWaveform::setAudioLevels(std::vector<float> levels)
{
    levels_ = std::move(levels);
    render();
}

void LiveRecordingWaveform::setRecording(bool recording)
{
    // Only a real change retargets, since every setTargets restarts the ease.
    if (recording_ != recording) {
        recording_ = recording;
        render();
    }
}

void LiveRecordingWaveform::setProcessing(bool processing)
{
    if (processing_ != processing) {
        processing_ = processing;
        render();
    }
}

void LiveRecordingWaveform::setProcessingStage(std::optional<QString> stage)
{
    processingStage_ = std::move(stage);
    // Only the accessible description changes; the bars are not re-rendered.
    setAccessibleDescription(processingStage_.value_or(QString()));
}

std::vector<SimpleWaveformBar> LiveRecordingWaveform::bars() const
{
    // The bar count follows the current width, and the levels are resampled to that count. Each
    // amplitude comes from barAmplitude with the bar's index, its level, the phase and the energy
    // of the whole history.
    const int count = waveform::barCount(width(), style_.barWidth, style_.barSpacing);
    const std::vector<float> levels = waveform::processedLevels(levels_, count, recording_, processing_);
    const double energy = waveform::liveEnergy(levels_, recording_, processing_);
    std::vector<SimpleWaveformBar> result;
    result.reserve(levels.size());
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const double amplitude = waveform::barAmplitude(static_cast<int>(i), levels[i], phase_, energy, recording_);
        result.push_back({amplitude, style_.barWidth, style_.minBarHeight, style_.maxBarHeight, recording_, processing_});
    }
    return result;
}

void LiveRecordingWaveform::render()
{
    std::vector<double> targets;
    for (const SimpleWaveformBar& bar : bars())
        targets.push_back(bar.height());
    heights_.setTargets(targets, clock_.monotonic());
    update();
}

QSize LiveRecordingWaveform::sizeHint() const
{
    // Fits kMinimumBars bars: n bars and n - 1 gaps. With the default 3.5 bars and 2.5 gaps that
    // is 6n - 2.5 wide, and as tall as the tallest bar.
    const double rowWidth = waveform::kMinimumBars * (style_.barWidth + style_.barSpacing) - style_.barSpacing;
    return QSizeF(rowWidth, style_.maxBarHeight).toSize();
}

void LiveRecordingWaveform::paintEvent(QPaintEvent*)
{
    // Heights are taken at paint time, so a paint during an ease shows in-between heights.
    const std::vector<double> heights = heights_.heights(clock_.monotonic());
    if (heights.empty())
        return;
    const double count = static_cast<double>(heights.size());
    // For example, 3 bars 3.5 wide with 2.5 spacing make a row of 3 * 3.5 + 2 * 2.5 = 15.5.
    const double rowWidth = count * style_.barWidth + (count - 1) * style_.barSpacing;
    // Centred; a row wider than the view overflows equally on both sides.
    double x = (width() - rowWidth) / 2;
    std::vector<QRectF> frames;
    frames.reserve(heights.size());
    QPainterPath silhouette;
    for (const double h : heights) {
        const double y = style_.alignment & Qt::AlignBottom ? height() - h : (height() - h) / 2;
        frames.emplace_back(x, y, style_.barWidth, h);
        // One silhouette of all bars lets the glow be blurred once and drawn beneath every bar.
        silhouette.addPath(overlay::capsule(frames.back()));
        x += style_.barWidth + style_.barSpacing;
    }

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const SimpleWaveformBar::Look look = SimpleWaveformBar::look(recording_, processing_);
    overlay::paintShadow(painter, silhouette, look.glow);
    // The amplitude is left at 0 because paint uses only the frame and the state; the heights come
    // from the animator's frames.
    SimpleWaveformBar bar{0, style_.barWidth, style_.minBarHeight, style_.maxBarHeight, recording_, processing_};
    for (const QRectF& frame : frames)
        bar.paint(painter, frame);
}

void LiveRecordingWaveform::resizeEvent(QResizeEvent* event)
{
    // Retargeting on resize keeps the bar count matched to the new width.
    render();
    QWidget::resizeEvent(event);
}

void LiveRecordingWaveform::showEvent(QShowEvent* event)
{
    // Each time the waveform comes on screen its phase starts afresh.
    stopTicking();
    // Stopping the old tick first keeps a repeated show from running two ticks at once.
    phase_ = 0;
    render();
    tick_ = scheduler_.every(waveform::kPhaseTick, [self = QPointer<LiveRecordingWaveform>(this)] {
        // The QPointer makes a tick that arrives after the widget is destroyed do nothing.
        if (!self)
            return;
        self->phase_ += waveform::phaseStep(self->recording_);
        self->render();
    });
    QWidget::showEvent(event);
}

void LiveRecordingWaveform::hideEvent(QHideEvent* event)
{
    // While hidden the phase stays put until the next show resets it to 0.
    stopTicking();
    QWidget::hideEvent(event);
}

void LiveRecordingWaveform::stopTicking()
{
    if (tick_) {
        tick_->cancel();
        // Clearing the handle is what makes isAnimating() report false.
        tick_.reset();
    }
}

}  // namespace ondral
