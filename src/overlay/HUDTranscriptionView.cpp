/*
 * Shows the heads-up dictation card and keeps it in step with a HUDTranscriptionModel it owns. The
 * view is the card plus a margin for its shadow. The Card paints the background, the app icon and
 * name, or the error text. Its children are the clock, the live waveform and a hover layer holding
 * the cancel and stop buttons. The model's changed signal runs sync, levelsChanged feeds the
 * waveform, and hoveredChanged animates the hover layer's opacity. An event filter on the card
 * turns pointer enter and leave into the model's hover flag. Show and hide call the model's appear
 * and disappear. The card's rounded outline is declared to the enclosing panel on show and resize,
 * so an opaque panel can be cut to it.
 */
#include "overlay/HUDTranscriptionView.h"

#include "SettingsKitUI/Motion.h"
#include "overlay/DesignSystem.h"
#include "overlay/FloatingPanel.h"
#include "overlay/LiveRecordingWaveform.h"
#include "overlay/Painting.h"
#include "overlay/RecordingTimeView.h"
#include "overlay/SymbolButton.h"
#include "overlay/TranscriptionBackgroundView.h"
#include "overlay/VisualEffectView.h"
#include "shortcuts/ShortcutManager.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

namespace ondral {

namespace {

constexpr qreal kPaddingH = 12;
constexpr qreal kPaddingV = 10;
constexpr qreal kColumnSpacing = 6;
constexpr qreal kRowSpacing = 8;
constexpr qreal kIconSide = 22;
constexpr qreal kIconRadius = 5;
constexpr qreal kLevelLineHeight = 24;
// Room under the card for its shadow (radius 8, 4 down).
constexpr int kShadowRoom = 12;
// The gap in pixels between the cancel and stop buttons.
constexpr int kButtonSpacing = 22;
// The length of the hover fade in both directions.
constexpr double kHoverSeconds = 0.15;
// A faint half-pixel shadow, half a pixel down, drawn under a real app icon.
const DesignSystem::Shadow kIconShadow{QColor::fromRgbF(0, 0, 0, 0.33f), 0.5, 0, 0.5};

QFont nameFont()
{
    return DesignSystem::Fonts::systemFont(12, QFont::DemiBold);
}

QFont errorFont()
{
    return DesignSystem::Fonts::systemFont(11, QFont::Medium);
}

// The content column: the top row and the level line, centred in the card.
qreal columnTop()
{
    // The column is 22 + 6 + 24 = 52 pixels tall. A card N pixels high therefore leaves (N − 52) /
    // 2 above the column and the same below it.
    return (HUDTranscriptionView::kCardSize.height() - (kIconSide + kColumnSpacing + kLevelLineHeight)) / 2;
}

QRectF levelLineRect()
{
    // The line starts 28 pixels below the column top, just under the icon row, and spans the card
    // minus 12 pixels on each side.
    return QRectF(kPaddingH, columnTop() + kIconSide + kColumnSpacing,
                  HUDTranscriptionView::kCardSize.width() - 2 * kPaddingH, kLevelLineHeight);
}

// The card inside its padding: where a failure's text goes.
QRectF contentRect()
{
    // The rectangle is inset 12 pixels horizontally and 10 vertically. The error text uses all of
    // it, since the icon row is not drawn then.
    return QRectF(kPaddingH, kPaddingV, HUDTranscriptionView::kCardSize.width() - 2 * kPaddingH,
                  HUDTranscriptionView::kCardSize.height() - 2 * kPaddingV);
}

SymbolButton::Look hoverButtonLook()
{
    // The same look is used for both hover buttons, so the layout assumes they share one size
    // hint.
    return {.diameter = 24,
            .symbolSize = 11,
            .symbolColor = QColor::fromRgbF(1, 1, 1, 0.85f),
            .fill = DesignSystem::Colors::white10(),
            .outline = DesignSystem::Colors::white15b(),
            .outlineWidth = 0.5};
}

}  // namespace

// The card: background, icon, name and error line; its children draw the
// clock, the waveform and the hover controls.
class HUDTranscriptionView::Card : public QWidget {
public:
    Card(HUDTranscriptionModel& model, QWidget* parent) : QWidget(parent), model_(model)
    {
        setObjectName(QStringLiteral("hudCard"));
        // This makes Qt deliver hover events to the card and repaint it on hover changes.
        setAttribute(Qt::WA_Hover);
        setAccessibleName(tr("Dictation"));
    }

    // Where the name may go: between the icon and the clock.
    qreal nameRight = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Clipping to the rounded shape keeps the background and the icon's shadow inside the
        // card's corners.
        const QPainterPath shape = overlay::roundedRect(rect(), kCornerRadius);
        painter.setClipPath(shape);
        overlay::paintTranscriptionBackground(painter, shape);

        // In the error state only the text is drawn. sync hides the clock and waveform in the same
        // state, so nothing else shows over it.
        if (model_.levelLine() == HUDTranscriptionModel::LevelLine::Error) {
            overlay::paintWarningText(painter, contentRect(), model_.errorText(), errorFont(),
                                      QColor::fromRgbF(1, 1, 1, 0.8f));
            return;
        }
        const QRectF icon(kPaddingH, columnTop(), kIconSide, kIconSide);
        const QPainterPath iconShape = overlay::roundedRect(icon, kIconRadius);
        // A null icon, meaning no front application is known yet, gets a faint rounded placeholder
        // square.
        if (model_.appIcon().isNull()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(DesignSystem::Colors::white08());
            painter.drawPath(iconShape);
        } else {
            overlay::paintShadow(painter, iconShape, kIconShadow);
            // The icon is scaled to fit within 22×22 keeping its aspect ratio, then centred. A
            // 64×32 image becomes 22×11 and starts 5.5 pixels below the icon square's top.
            const QSizeF fitted = QSizeF(model_.appIcon().size()).scaled(icon.size(), Qt::KeepAspectRatio);
            const QRectF target(icon.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
            painter.save();
            painter.setClipPath(iconShape, Qt::IntersectClip);
            painter.drawImage(target, model_.appIcon());
            painter.restore();
        }

        const qreal nameLeft = icon.right() + kRowSpacing;
        // The name is elided to the room between the icon and the clock. Before the first layout
        // nameRight is 0, so the width clamps to 0.
        const QString name = QFontMetricsF(nameFont()).elidedText(model_.appName(), Qt::ElideRight,
                                                                   std::max<qreal>(0, nameRight - nameLeft));
        painter.setFont(nameFont());
        painter.setPen(QColor::fromRgbF(1, 1, 1, 0.9f));
        painter.drawText(QRectF(nameLeft, icon.top(), nameRight - nameLeft, icon.height()),
                         Qt::AlignVCenter | Qt::AlignLeft, name);
    }

private:
    HUDTranscriptionModel& model_;
};

// Over the whole card while the pointer is on it: the dimming material and
// the two buttons, faded in and out together.
class HUDTranscriptionView::HoverLayer : public QWidget {
public:
    explicit HoverLayer(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("hudHoverControls"));
    }

    // Set from the hover animation. It scales everything the layer paints.
    qreal opacity = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The whole layer is drawn at the animated opacity: the HUD material at 0.6, then a 15%
        // black dimming over it.
        painter.setOpacity(opacity);
        const QPainterPath shape = overlay::roundedRect(rect(), kCornerRadius);
        overlay::paintVisualEffect(painter, shape, VisualEffectMaterial::HudWindow,
                                   VisualEffectBlendingMode::WithinWindow, 0.6);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.15f));
        painter.drawPath(shape);
    }
};

HUDTranscriptionView::HUDTranscriptionView(const OverlayEnvironment& environment, QWidget* parent)
    : QWidget(parent), model_(environment)
{
    setObjectName(QStringLiteral("hudTranscriptionView"));
    setAttribute(Qt::WA_TranslucentBackground);

    // The view filters the card's events to learn about hover and the clock's layout requests.
    card_ = new Card(model_, this);
    card_->installEventFilter(this);
    time_ = new RecordingTimeView(model_.recordingStartTime(), environment.clock, environment.scheduler, card_);
    waveform_ = new LiveRecordingWaveform({.alignment = Qt::AlignBottom, .barWidth = 3.5, .barSpacing = 2.5,
                                           .minBarHeight = 2, .maxBarHeight = 32},
                                          environment.clock, environment.scheduler, card_);
    waveform_->setAudioLevels(model_.audioLevels());

    // Created after the clock and waveform, so it stacks above them. layoutCard raises it again
    // after every layout.
    hoverLayer_ = new HoverLayer(card_);
    cancel_ = new SymbolButton(QStringLiteral("xmark"), hoverButtonLook(), hoverLayer_);
    cancel_->setObjectName(QStringLiteral("hudCancelButton"));
    cancel_->setToolTip(QStringLiteral("Cancel"));
    cancel_->setAccessibleName(QStringLiteral("Cancel"));
    stop_ = new SymbolButton(QStringLiteral("stop.fill"), hoverButtonLook(), hoverLayer_);
    stop_->setObjectName(QStringLiteral("hudStopButton"));
    // When a toggle hotkey is set, its key labels are added to the stop tooltip, for example "Stop
    // (%1)" with the labels filled in.
    const std::optional<HotkeyKit::Hotkey> toggle = environment.shortcuts.toggleHotkey();
    stop_->setToolTip(toggle ? QStringLiteral("Stop (%1)").arg(toggle->keyLabels()) : QStringLiteral("Stop"));
    stop_->setAccessibleName(QStringLiteral("Stop"));
    connect(cancel_, &QAbstractButton::clicked, &model_, &HUDTranscriptionModel::cancel);
    connect(stop_, &QAbstractButton::clicked, &model_, &HUDTranscriptionModel::stop);

    // This runs from 0 to 1 as the pointer enters and back as it leaves. Every change pushes the
    // value to the layer and both buttons.
    hover_ = new SettingsKitUI::AnimatedValue(0, this);
    connect(hover_, &SettingsKitUI::AnimatedValue::changed, this, [this] {
        hoverLayer_->opacity = hover_->value();
        cancel_->setLayerOpacity(hover_->value());
        stop_->setLayerOpacity(hover_->value());
        // The layer is hidden at 0 so that a faded-out layer and its buttons receive no clicks.
        hoverLayer_->setVisible(hover_->value() > 0);
        hoverLayer_->update();
    });
    // The animation starts at 0 without firing changed, so the layer has to be hidden here by
    // hand.
    hoverLayer_->hide();
    connect(&model_, &HUDTranscriptionModel::hoveredChanged, this, [this](bool hovered) {
        // Each hover change retargets the animation from its current value, so a quick leave
        // reverses a fade that is still running.
        hover_->moveTo(hovered ? 1 : 0, SettingsKitUI::Motion::easeInOut(kHoverSeconds));
    });
    connect(&model_, &HUDTranscriptionModel::changed, this, &HUDTranscriptionView::sync);
    connect(&model_, &HUDTranscriptionModel::levelsChanged, this,
            [this] { waveform_->setAudioLevels(model_.audioLevels()); });

    // The size must be set before sync, because sync lays out the card against the view's size.
    resize(sizeHint());
    sync();
}

HUDTranscriptionView::~HUDTranscriptionView() = default;

QStringList HUDTranscriptionView::errorLines() const
{
    // Empty unless the card shows an error. It uses the same rectangle and font as
    // Card::paintEvent, so the lines match what is drawn.
    if (model_.levelLine() != HUDTranscriptionModel::LevelLine::Error)
        return {};
    return overlay::warningTextLines(contentRect(), model_.errorText(), errorFont());
}

qreal HUDTranscriptionView::hoverOpacity() const
{
    // This is the animation's current value, not its target, so it is below 1 during a fade-in.
    return hover_->value();
}

QSize HUDTranscriptionView::sizeHint() const
{
    // The card plus 12 pixels on every side for the medium shadow.
    return {kCardSize.width() + 2 * kShadowRoom, kCardSize.height() + 2 * kShadowRoom};
}

QRect HUDTranscriptionView::cardRect() const
{
    const int x = (width() - kCardSize.width()) / 2;
    // Bottom-aligned with room for the shadow, or centred where there is none.
    const int y = std::max(0, std::min((height() - kCardSize.height()) / 2, height() - kCardSize.height() - kShadowRoom));
    // At the size hint, both the centred y and the bottom-room y are 12. In a view 100 pixels
    // taller than the card, centring gives 50 and wins over 88. In one only 10 pixels taller, the
    // smaller y is −2, which the max clamps to 0.
    return QRect(QPoint(x, y), kCardSize);
}

void HUDTranscriptionView::sync()
{
    time_->setStartTime(model_.recordingStartTime());
    time_->setLabel(model_.clockLabel());
    // The clock and the waveform show only on the waveform line. The error text takes their place.
    time_->setVisible(model_.levelLine() == HUDTranscriptionModel::LevelLine::Waveform);
    waveform_->setRecording(model_.isRecording());
    waveform_->setProcessing(model_.isProcessing());
    waveform_->setVisible(model_.levelLine() == HUDTranscriptionModel::LevelLine::Waveform);
    // Screen readers hear the error while one shows, and the front app's name otherwise.
    card_->setAccessibleDescription(model_.levelLine() == HUDTranscriptionModel::LevelLine::Error
                                        ? model_.errorText()
                                        : model_.appName());
    // The layout is redone because a new label can change the clock's width, which moves the
    // name's limit.
    layoutCard();
    card_->update();
}

void HUDTranscriptionView::layoutCard()
{
    card_->setGeometry(cardRect());
    const QSize timeSize = time_->sizeHint();
    const qreal rowCentre = columnTop() + kIconSide / 2;
    // The clock is right-aligned inside the padding and vertically centred on the icon row.
    time_->setGeometry(qRound(kCardSize.width() - kPaddingH - timeSize.width()),
                       qRound(rowCentre - timeSize.height() / 2.0), timeSize.width(), timeSize.height());
    // The name must end 8 pixels before the clock. Card::paintEvent reads this value on its next
    // repaint.
    card_->nameRight = time_->x() - kRowSpacing;
    waveform_->setGeometry(levelLineRect().toRect());
    hoverLayer_->setGeometry(card_->rect());
    const QSize button = cancel_->sizeHint();
    // The two buttons and their gap are centred as a pair. With 24-pixel buttons, for example, the
    // pair spans 24 + 22 + 24 = 70 pixels.
    const int left = (kCardSize.width() - 2 * button.width() - kButtonSpacing) / 2;
    const int top = (kCardSize.height() - button.height()) / 2;
    cancel_->setGeometry(left, top, button.width(), button.height());
    stop_->setGeometry(left + button.width() + kButtonSpacing, top, button.width(), button.height());
    // Raising keeps the hover controls above the clock and waveform after any change of stacking
    // order.
    hoverLayer_->raise();
}

void HUDTranscriptionView::declareShape()
{
    // The outline is given in this view's coordinates. declareContentShape maps it into the panel,
    // and does nothing when the view is not in a panel.
    FloatingPanel::declareContentShape(*this, overlay::roundedRect(cardRect(), kCornerRadius));
}

bool HUDTranscriptionView::eventFilter(QObject* watched, QEvent* event)
{
    // Only the card's events are acted on. Other watched objects pass straight to the base class.
    if (watched == card_) {
        if (event->type() == QEvent::Enter)
            model_.setHovered(true);
        else if (event->type() == QEvent::Leave)
            model_.setHovered(false);
        else if (event->type() == QEvent::LayoutRequest)
            layoutCard();  // the clock's text grew or shrank
    }
    // The events are only observed, never consumed, so the card still gets its enter, leave and
    // layout events.
    return QWidget::eventFilter(watched, event);
}

void HUDTranscriptionView::paintEvent(QPaintEvent*)
{
    // An opaque panel is cut to the card's outline, so a shadow outside the card would not show
    // there. It is skipped in that case.
    if (!FloatingPanel::canPaintTranslucent(this))
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    overlay::paintShadow(painter, overlay::roundedRect(cardRect(), kCornerRadius), DesignSystem::Shadows::medium());
}

void HUDTranscriptionView::resizeEvent(QResizeEvent* event)
{
    // cardRect depends on the view's size, so both the layout and the declared shape must follow
    // each resize.
    layoutCard();
    declareShape();
    QWidget::resizeEvent(event);
}

void HUDTranscriptionView::showEvent(QShowEvent* event)
{
    // The shape is declared before showing, so an opaque panel is already cut to it. appear also
    // reads the front application.
    declareShape();
    model_.appear();
    QWidget::showEvent(event);
}

void HUDTranscriptionView::hideEvent(QHideEvent* event)
{
    // This tells the model the card is off screen.
    model_.disappear();
    QWidget::hideEvent(event);
}

}  // namespace ondral
