/*
 * Shows a RecordingClock's text, or a label in its place, inside a capsule with a waveform glyph.
 * refresh runs on every change of the elapsed time and on setLabel, and it repaints only when the
 * shown text changed. The clock ticks only between showEvent and hideEvent, so a hidden view keeps
 * its last value.
 */
#include "overlay/RecordingTimeView.h"

#include "overlay/DesignSystem.h"
#include "overlay/Painting.h"
#include "platform/Clock.h"
#include "platform/Scheduler.h"
#include "platform/SymbolIcons.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace ondral {

namespace {

constexpr qreal kGlyphSize = 10;
constexpr qreal kSpacing = 4;
constexpr qreal kPaddingH = 8;
constexpr qreal kPaddingV = 4;

QFont timeFont()
{
    return DesignSystem::Fonts::monospacedSystemFont(11, QFont::Medium);
}

QFont labelFont()
{
    return DesignSystem::Fonts::systemFont(11, QFont::Medium);
}

}  // namespace

RecordingTimeView::RecordingTimeView(std::optional<QDateTime> startTime, QWidget* parent)
    : RecordingTimeView(std::move(startTime), platform::Clock::system(), platform::Scheduler::main(), parent)
{
}

RecordingTimeView::RecordingTimeView(std::optional<QDateTime> startTime, const platform::Clock& clock,
                                     platform::Scheduler& scheduler, QWidget* parent)
    : QWidget(parent), clock_(std::move(startTime), clock, scheduler)
{
    setObjectName(QStringLiteral("recordingTime"));
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    shownText_ = clock_.text();
    setAccessibleName(tr("Recording time"));
    setAccessibleDescription(shownText_);
    connect(&clock_, &RecordingClock::elapsedChanged, this, &RecordingTimeView::refresh);
}

void RecordingTimeView::setLabel(std::optional<QString> label)
{
    label_ = std::move(label);
    refresh();
}

void RecordingTimeView::refresh()
{
    const QString text = label_.value_or(clock_.text());
    if (text == shownText_)
        return;
    // The time uses a monospaced font, so a time text of the same length keeps its width and needs
    // no new geometry. Any label always asks for new geometry.
    const bool widthChanged = text.size() != shownText_.size() || label_;
    shownText_ = text;
    setAccessibleDescription(text);
    if (widthChanged)
        updateGeometry();
    update();
}

QSize RecordingTimeView::sizeHint() const
{
    const QFontMetricsF metrics(label_ ? labelFont() : timeFont());
    // The width is both paddings, the glyph, the gap and the text: a "1:07" that measures 30.2
    // gives 16 + 10 + 4 + 31 = 61.
    const qreal width = kPaddingH * 2 + kGlyphSize + kSpacing + std::ceil(metrics.horizontalAdvance(shownText_));
    const qreal height = kPaddingV * 2 + std::max(kGlyphSize, std::ceil(metrics.height()));
    return QSizeF(width, height).toSize();
}

void RecordingTimeView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.3f));
    painter.drawPath(overlay::capsule(bounds));
    overlay::strokeInside(painter, bounds, bounds.height() / 2, QColor::fromRgbF(1, 1, 1, 0.1f), 0.5);

    // The content is centred using the size hint minus its padding, so a widget wider than its
    // hint keeps the glyph and text together in the middle.
    const QSizeF content = QSizeF(sizeHint()) - QSizeF(kPaddingH * 2, kPaddingV * 2);
    qreal x = bounds.left() + (bounds.width() - content.width()) / 2;
    const qreal midY = bounds.center().y();
    platform::SymbolIcons::paint(painter, QRectF(x, midY - kGlyphSize / 2, kGlyphSize, kGlyphSize), QStringLiteral("waveform"),
                         QColor::fromRgbF(1, 1, 1, 0.6f));
    x += kGlyphSize + kSpacing;
    painter.setPen(QColor::fromRgbF(1, 1, 1, 0.7f));
    painter.setFont(label_ ? labelFont() : timeFont());
    painter.drawText(QRectF(x, bounds.top(), bounds.right() - x, bounds.height()), Qt::AlignVCenter | Qt::AlignLeft,
                     shownText_);
}

void RecordingTimeView::showEvent(QShowEvent* event)
{
    // start updates the elapsed time at once, before the first tick, so the view does not show a
    // stale value.
    clock_.start();
    QWidget::showEvent(event);
}

void RecordingTimeView::hideEvent(QHideEvent* event)
{
    clock_.stop();
    QWidget::hideEvent(event);
}

}  // namespace ondral
