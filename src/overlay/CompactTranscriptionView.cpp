/*
 * Builds the compact dictation capsule and keeps it in step with the CompactTranscriptionModel it
 * owns. The constructor lays out the clock, waveform, error line, stop and cancel in one row. It
 * wires the buttons to the model's slots, and the model's changed and levelsChanged signals back
 * to the widgets. Each sync reads every child's visibility and flags afresh from the model. The
 * capsule shape is declared to FloatingPanel on resize and on show, and showing and hiding tell
 * the model appear and disappear. CompactErrorView paints the warning text beside its retry button
 * and turns clicks into retryRequested.
 */
#include "overlay/CompactTranscriptionView.h"

#include "overlay/DesignSystem.h"
#include "overlay/FloatingPanel.h"
#include "overlay/LiveRecordingWaveform.h"
#include "overlay/Painting.h"
#include "overlay/RecordingTimeView.h"
#include "overlay/SymbolButton.h"
#include "overlay/TranscriptionBackgroundView.h"

#include <QHBoxLayout>
#include <QPainter>

namespace ondral {

namespace {

constexpr int kPaddingH = 12;
constexpr int kPaddingV = 10;
constexpr int kSpacing = 8;
constexpr int kSlotHeight = 24;
constexpr int kRetrySide = 16;

QFont errorFont()
{
    return DesignSystem::Fonts::systemFont(10, QFont::Medium);
}

}  // namespace

CompactErrorView::CompactErrorView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("compactErrorView"));
    setAccessibleName(kText);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    retry_ = new SymbolButton(QStringLiteral("arrow.clockwise"),
                              {.diameter = kRetrySide, .symbolSize = 10, .symbolColor = QColor::fromRgbF(1, 1, 1, 0.9f)},
                              this);
    retry_->setObjectName(QStringLiteral("compactRetryButton"));
    retry_->setAccessibleName(QStringLiteral("Retry"));
    retry_->setToolTip(QStringLiteral("Retry"));
    connect(retry_, &QAbstractButton::clicked, this, &CompactErrorView::retryRequested);
}

void CompactErrorView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The text area ends kSpacing (8 px) left of the retry button, whose x comes from resizeEvent,
    // so the warning does not run under it.
    overlay::paintWarningLine(painter, QRectF(0, 0, retry_->x() - kSpacing, height()), kText, errorFont(),
                              QColor::fromRgbF(1, 1, 1, 0.8f));
}

void CompactErrorView::resizeEvent(QResizeEvent* event)
{
    // The button sits at the right edge, centred vertically: in the 24-pixel slot it lands at y =
    // (24 - 16) / 2 = 4.
    retry_->setGeometry(width() - kRetrySide, (height() - kRetrySide) / 2, kRetrySide, kRetrySide);
    QWidget::resizeEvent(event);
}

CompactTranscriptionView::CompactTranscriptionView(const OverlayEnvironment& environment, QWidget* parent)
    : QWidget(parent), model_(environment)
{
    setObjectName(QStringLiteral("compactTranscriptionView"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(tr("Dictation"));

    time_ = new RecordingTimeView(model_.recordingStartTime(), environment.clock, environment.scheduler, this);
    waveform_ = new LiveRecordingWaveform({.alignment = Qt::AlignVCenter, .barWidth = 3.5, .barSpacing = 2.5,
                                           .minBarHeight = 2, .maxBarHeight = 32},
                                          environment.clock, environment.scheduler, this);
    waveform_->setFixedHeight(kSlotHeight);
    // A zero minimum width lets the row layout shrink the waveform to whatever width the other
    // widgets leave.
    waveform_->setMinimumWidth(0);
    waveform_->setAudioLevels(model_.audioLevels());
    error_ = new CompactErrorView(this);
    error_->setFixedHeight(kSlotHeight);
    stop_ = new CompactControlButton(QStringLiteral("stop.fill"), !model_.isStopEnabled(), this);
    stop_->setObjectName(QStringLiteral("compactStopButton"));
    stop_->setAccessibleName(QStringLiteral("Stop"));
    stop_->setToolTip(QStringLiteral("Stop"));
    cancel_ = new CompactControlButton(QStringLiteral("xmark"), false, this);
    cancel_->setObjectName(QStringLiteral("compactCancelButton"));
    cancel_->setAccessibleName(QStringLiteral("Cancel"));
    cancel_->setToolTip(QStringLiteral("Cancel"));

    auto* row = new QHBoxLayout(this);
    // The margins add the shadow margin to the capsule's padding so the content sits inside the
    // capsule. That gives 12 + 12 = 24 px left and right and 12 + 10 = 22 px top and bottom,
    // leaving a row 324 - 48 = 276 px wide.
    row->setContentsMargins(kMargin + kPaddingH, kMargin + kPaddingV, kMargin + kPaddingH, kMargin + kPaddingV);
    row->setSpacing(kSpacing);
    row->addWidget(time_, 0, Qt::AlignVCenter);
    // The waveform and the error line both take stretch 1, but sync shows only one of them. A
    // hidden widget gets no space in a box layout, so the visible one fills the middle.
    row->addWidget(waveform_, 1, Qt::AlignVCenter);
    row->addWidget(error_, 1, Qt::AlignVCenter);
    row->addWidget(stop_, 0, Qt::AlignVCenter);
    row->addWidget(cancel_, 0, Qt::AlignVCenter);

    connect(stop_, &QAbstractButton::clicked, &model_, &CompactTranscriptionModel::stop);
    connect(cancel_, &QAbstractButton::clicked, &model_, &CompactTranscriptionModel::cancel);
    connect(error_, &CompactErrorView::retryRequested, &model_, &CompactTranscriptionModel::retry);
    connect(&model_, &CompactTranscriptionModel::changed, this, &CompactTranscriptionView::sync);
    connect(&model_, &CompactTranscriptionModel::levelsChanged, this,
            [this] { waveform_->setAudioLevels(model_.audioLevels()); });

    // sync runs here so the widgets show the model's current state before any changed signal
    // arrives.
    resize(sizeHint());
    sync();
}

CompactTranscriptionView::~CompactTranscriptionView() = default;

QSize CompactTranscriptionView::sizeHint() const
{
    // 300 x 44 plus 12 on each side gives 324 x 68.
    return kCapsuleSize + QSize(2 * kMargin, 2 * kMargin);
}

QRect CompactTranscriptionView::capsuleRect() const
{
    // Centres the capsule: at 324 x 68 it is (12, 12, 300, 44), and a larger widget keeps it in
    // the middle.
    return QRect(QPoint((width() - kCapsuleSize.width()) / 2, (height() - kCapsuleSize.height()) / 2), kCapsuleSize);
}

void CompactTranscriptionView::sync()
{
    time_->setStartTime(model_.recordingStartTime());
    time_->setLabel(model_.clockLabel());
    time_->setVisible(model_.showsTime());
    const bool failed = model_.middleSlot() == CompactTranscriptionModel::MiddleSlot::Error;
    waveform_->setVisible(!failed);
    error_->setVisible(failed);
    waveform_->setRecording(model_.isRecording());
    waveform_->setProcessing(model_.isProcessing());
    waveform_->setProcessingStage(model_.processingStage());
    stop_->setEnabled(model_.isStopEnabled());
    // Stop and cancel share one place; showsCancel picks which one is visible, so never both.
    stop_->setVisible(!model_.showsCancel());
    cancel_->setVisible(model_.showsCancel());
}

void CompactTranscriptionView::declareShape()
{
    FloatingPanel::declareContentShape(*this, overlay::capsule(capsuleRect()));
}

void CompactTranscriptionView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = overlay::capsule(capsuleRect());
    // The shadow is painted only when the panel can draw translucently; the background is drawn
    // either way.
    if (FloatingPanel::canPaintTranslucent(this))
        overlay::paintShadow(painter, shape, DesignSystem::Shadows::medium());
    overlay::paintTranscriptionBackground(painter, shape);
}

void CompactTranscriptionView::resizeEvent(QResizeEvent* event)
{
    declareShape();
    QWidget::resizeEvent(event);
}

void CompactTranscriptionView::showEvent(QShowEvent* event)
{
    // The shape is declared before the model is told to appear. It is declared again on every
    // resize because capsuleRect depends on the widget's size.
    declareShape();
    model_.appear();
    QWidget::showEvent(event);
}

void CompactTranscriptionView::hideEvent(QHideEvent* event)
{
    model_.disappear();
    QWidget::hideEvent(event);
}

}  // namespace ondral
