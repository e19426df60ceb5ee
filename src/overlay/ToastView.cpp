/*
 * Draws one toast card: a shadow, the tinted border, the kind's symbol, up to two lines of
 * message, an optional action button and a close button. Dragging sideways goes through ToastDrag,
 * which reports an offset or an outcome. Entry, exit, drag and spring-back all feed
 * displacement(), and every change emits displacementChanged so the container moves the card. One
 * reused animation carries both the fade and the slide; a second fades the close glyph on hover.
 */
#include "overlay/ToastView.h"

#include "overlay/DesignSystem.h"
#include "overlay/Painting.h"
#include "platform/SymbolIcons.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QVariantAnimation>

#include <cmath>

namespace ondral {

namespace {

// Card padding, gaps and part sizes; messageRect, layoutContent and paintEvent must use the same
// values for text and buttons to line up.
constexpr int kPaddingH = 16;
constexpr int kPaddingV = 12;
constexpr int kSpacing = 12;
constexpr int kSymbolSize = 20;
constexpr int kCloseSize = 16;
constexpr int kRadius = 8;
constexpr int kTransitionMs = 200;
const DesignSystem::Shadow kShadow{QColor::fromRgbF(0, 0, 0, 0.15f), 10, 0, 5};
// The material under the card: the toasts lie over the dark settings window.
const QColor kMaterial = QColor::fromRgbF(0.16f, 0.16f, 0.18f, 0.94f);
const QColor kText = QColor::fromRgbF(1, 1, 1, 0.9f);
const QColor kSecondaryText = QColor::fromRgbF(1, 1, 1, 0.55f);

QFont actionFont()
{
    return DesignSystem::Fonts::semibold14();
}

// The close button (a glyph) and the action button (a coloured title).
class ToastButton final : public QAbstractButton {
public:
    // Tab focus only, so a click does not take focus from the window beneath.
    ToastButton(const QString& title, const QColor& fill, QWidget* parent) : QAbstractButton(parent), fill_(fill)
    {
        setText(title);
        setAccessibleName(title);
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
    }

    // The close button: "xmark", faded by `opacity`.
    static ToastButton* close(QWidget* parent)
    {
        // An empty title marks the close button; sizeHint and paintEvent branch on that.
        auto* button = new ToastButton(QString(), Qt::transparent, parent);
        button->setObjectName(QStringLiteral("toastClose"));
        button->setAccessibleName(ToastView::tr("Close"));
        button->setFixedSize(kCloseSize, kCloseSize);
        return button;
    }

    void setGlyphOpacity(qreal opacity)
    {
        glyphOpacity_ = opacity;
        update();
    }

    QSize sizeHint() const override
    {
        if (text().isEmpty())
            return {kCloseSize, kCloseSize};
        const QFontMetricsF metrics(actionFont());
        // The title's width plus 16 and its height plus 8, both rounded up before conversion.
        return QSizeF(std::ceil(metrics.horizontalAdvance(text())) + 16, std::ceil(metrics.height()) + 8).toSize();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds = rect();
        if (text().isEmpty()) {
            QColor glyph = kSecondaryText;
            // The glyph's 0.55 alpha is scaled by the hover opacity: at the resting 0.5 it draws
            // at 0.275.
            glyph.setAlphaF(glyph.alphaF() * static_cast<float>(glyphOpacity_));
            platform::SymbolIcons::paint(painter, bounds.adjusted(2, 2, -2, -2), QStringLiteral("xmark"), glyph);
        } else {
            QColor fill = fill_;
            // The kind's colour at 0.9, or at 0.7 while held down.
            fill.setAlphaF(isDown() ? 0.7f : 0.9f);
            painter.setPen(Qt::NoPen);
            painter.setBrush(fill);
            painter.drawPath(overlay::roundedRect(bounds, 6));
            painter.setFont(actionFont());
            painter.setPen(Qt::white);
            painter.drawText(bounds, Qt::AlignCenter, text());
        }
        // The focus ring sits half a pixel inside the button, so its 1-pixel line falls on whole
        // pixels.
        if (hasFocus()) {
            painter.setPen(QPen(DesignSystem::Colors::white70(), 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(overlay::roundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), 6));
        }
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        // Return and Enter click the button as well; other keys, space included, keep the base
        // handling.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            animateClick();
        else
            QAbstractButton::keyPressEvent(event);
    }

private:
    QColor fill_;
    // Starts at 0.5, the same as the view's closeOpacity_, so the first hover animation begins
    // without a jump.
    qreal glyphOpacity_ = 0.5;
};

// `text` in at most two lines of `width`, the second cut with an ellipsis.
QString twoLines(const QString& text, const QFont& font, qreal width)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    QStringList lines;
    // Stops after the second line even when the layout has more. setLineWidth is given before the
    // next createLine, as QTextLayout needs.
    for (QTextLine line = layout.createLine(); line.isValid() && lines.size() < 2; line = layout.createLine()) {
        line.setLineWidth(width);
        if (lines.isEmpty()) {
            // Only this line's span of the text, with its edge spaces trimmed.
            lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
        } else {
            // The second line takes all the remaining text, with runs of whitespace and newlines
            // collapsed, then cuts it with an ellipsis to the width.
            const QString rest = text.mid(line.textStart()).simplified();
            lines.append(QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width));
        }
    }
    layout.endLayout();
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

void ToastDrag::press(QPointF position)
{
    start_ = position;
    // A new press starts unrecognised, even if the last drag was never released.
    dragging_ = false;
}

std::optional<QPointF> ToastDrag::move(QPointF position)
{
    // Moves without a press in progress give no offset.
    if (!start_)
        return std::nullopt;
    const QPointF translation = position - *start_;
    // With a 10 threshold, a move of (6, 8) from the press measures exactly 10 and is recognised.
    // Once recognised, the drag stays so even back near its start.
    if (!dragging_ && std::hypot(translation.x(), translation.y()) < kRecognitionDistance)
        return std::nullopt;
    dragging_ = true;
    return translation;
}

ToastDrag::Outcome ToastDrag::release(QPointF position)
{
    // The press point is cleared here, so the next move does nothing until another press.
    const bool wasDragging = dragging_ && start_;
    const QPointF translation = start_ ? position - *start_ : QPointF();
    start_.reset();
    dragging_ = false;
    if (!wasDragging)
        return Outcome::None;
    // Only the sideways part counts: (-120, 40) dismisses, and (80, 200) springs back.
    return std::abs(translation.x()) > kDismissDistance ? Outcome::Dismiss : Outcome::SpringBack;
}

ToastView::ToastView(Toast toast, std::function<void()> onDismiss, QWidget* parent)
    : QWidget(parent), toast_(std::move(toast)), onDismiss_(std::move(onDismiss))
{
    setObjectName(QStringLiteral("toast"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_Hover);
    setAccessibleName(toast_.message);
    if (toast_.action) {
        // The action button takes the kind's colour. A click runs the action only, so the toast
        // stays shown.
        actionButton_ = new ToastButton(toast_.action->title, color(toast_.type), this);
        actionButton_->setObjectName(QStringLiteral("toastAction"));
        connect(actionButton_, &QAbstractButton::clicked, this, [this] {
            if (toast_.action && toast_.action->action)
                toast_.action->action();
        });
    }
    closeButton_ = ToastButton::close(this);
    // Closing only calls onDismiss; the card's removal comes from its owner.
    connect(closeButton_, &QAbstractButton::clicked, this, [this] {
        if (onDismiss_)
            onDismiss_();
    });
}

QRect ToastView::cardRect() const
{
    // The card is the widget less 12 on each side, the room the shadow draws into.
    return rect().adjusted(kShadowMargin, kShadowMargin, -kShadowMargin, -kShadowMargin);
}

QRectF ToastView::messageRect(int width) const
{
    // Only the left edge and the width are used. For a 424-wide view, the left is 12 + 16 + 20 +
    // 12 = 60 and the right 424 − 56 = 368, leaving 308. An 80-wide action button takes 92 more,
    // leaving 216.
    qreal left = kShadowMargin + kPaddingH + kSymbolSize + kSpacing;
    qreal right = width - kShadowMargin - kPaddingH - kCloseSize - kSpacing;
    if (actionButton_)
        right -= actionButton_->sizeHint().width() + kSpacing;
    // Never narrower than 20.
    return QRectF(left, 0, std::max<qreal>(right - left, 20), 0);
}

QString ToastView::shownMessage(qreal width) const
{
    return twoLines(toast_.message, DesignSystem::Fonts::medium14(), width);
}

int ToastView::heightForWidth(int width) const
{
    const QRectF message = messageRect(width);
    const QFontMetricsF metrics(DesignSystem::Fonts::medium14());
    // Lines are counted from the cut text, so the result is always 1 or 2.
    const int lines = std::max<int>(1, static_cast<int>(shownMessage(message.width()).count(QLatin1Char('\n'))) + 1);
    // If lineSpacing were 17, two lines would need 34; the symbol's 20 is the floor.
    int content = std::max(kSymbolSize, static_cast<int>(std::ceil(lines * metrics.lineSpacing())));
    if (actionButton_)
        content = std::max(content, actionButton_->sizeHint().height());
    // Add vertical padding and the shadow margin on both sides: 34 becomes 34 + 24 + 24 = 82.
    return content + 2 * kPaddingV + 2 * kShadowMargin;
}

QSize ToastView::sizeHint() const
{
    // The widest card, 400, plus 24 of shadow margin.
    const int width = kMaximumWidth + 2 * kShadowMargin;
    return {width, heightForWidth(width)};
}

void ToastView::resizeEvent(QResizeEvent* event)
{
    layoutContent();
    QWidget::resizeEvent(event);
}

void ToastView::layoutContent()
{
    const QRect card = cardRect();
    const int midY = card.center().y();
    // card.right() is the last pixel inside the card, so adding 1 gives its outer edge before the
    // padding is taken off.
    int right = card.right() + 1 - kPaddingH;
    // The close button is centred on the card's middle height.
    closeButton_->move(right - kCloseSize, midY - kCloseSize / 2);
    right -= kCloseSize + kSpacing;
    // The action button sits left of the close button, one gap apart, at its hinted size. The
    // message needs no widget: paintEvent draws it into messageRect.
    if (actionButton_) {
        const QSize hint = actionButton_->sizeHint();
        actionButton_->setGeometry(right - hint.width(), midY - hint.height() / 2, hint.width(), hint.height());
    }
}

void ToastView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF card = cardRect();
    const QPainterPath shape = overlay::roundedRect(card, kRadius);
    overlay::paintShadow(painter, shape, kShadow);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kMaterial);
    painter.drawPath(shape);
    // The outline is drawn over the fill in the kind's colour at 0.3.
    QColor border = color(toast_.type);
    border.setAlphaF(0.3f);
    painter.setPen(QPen(border, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);

    // The symbol is centred vertically on the card at the leading padding.
    const QRectF symbol(card.left() + kPaddingH, card.center().y() - kSymbolSize / 2.0, kSymbolSize, kSymbolSize);
    platform::SymbolIcons::paint(painter, symbol, symbolName(toast_.type), color(toast_.type));

    const QRectF message = messageRect(width());
    painter.setFont(DesignSystem::Fonts::medium14());
    painter.setPen(kText);
    // The text box spans the whole card height, so one or two lines are centred vertically.
    painter.drawText(QRectF(message.left(), card.top(), message.width(), card.height()),
                     Qt::AlignVCenter | Qt::AlignLeft, shownMessage(message.width()));
}

void ToastView::enterEvent(QEnterEvent* event)
{
    animateHover(true);
    QWidget::enterEvent(event);
}

void ToastView::leaveEvent(QEvent* event)
{
    animateHover(false);
    QWidget::leaveEvent(event);
}

void ToastView::animateHover(bool hovered)
{
    // Created on the first hover and reused afterwards.
    if (!hover_) {
        hover_ = new QVariantAnimation(this);
        hover_->setDuration(kTransitionMs);
        hover_->setEasingCurve(overlay::easeInOut());
        connect(hover_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            closeOpacity_ = value.toReal();
            static_cast<ToastButton*>(closeButton_)->setGlyphOpacity(closeOpacity_);
        });
    }
    hover_->stop();
    // Starting from the current glyph opacity lets a reversal midway continue without a jump.
    hover_->setStartValue(closeOpacity_);
    hover_->setEndValue(hovered ? 1.0 : 0.5);
    hover_->start();
}

void ToastView::mousePressEvent(QMouseEvent* event)
{
    // Other buttons keep the default handling and start no drag.
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // A new press freezes a running spring-back where it is.
    if (springBack_)
        springBack_->stop();
    // Global positions keep the translation steady while the card itself moves under the cursor.
    drag_.press(event->globalPosition());
    event->accept();
}

void ToastView::mouseMoveEvent(QMouseEvent* event)
{
    // No offset comes before the drag is recognised, so a small jitter during a click does not
    // move the card.
    if (const auto offset = drag_.move(event->globalPosition()))
        setDragOffset(*offset);
}

void ToastView::mouseReleaseEvent(QMouseEvent* event)
{
    switch (drag_.release(event->globalPosition())) {
    case ToastDrag::Outcome::None:
        break;
    case ToastDrag::Outcome::Dismiss:
        // The card stays at its drag offset; the exit slide is added on top of it.
        if (onDismiss_)
            onDismiss_();
        break;
    case ToastDrag::Outcome::SpringBack:
        // A critically damped spring: back without overshoot in about half a second.
        if (!springBack_) {
            springBack_ = new QVariantAnimation(this);
            springBack_->setDuration(500);
            springBack_->setEasingCurve(QEasingCurve::OutCubic);
            connect(springBack_, &QVariantAnimation::valueChanged, this,
                    [this](const QVariant& value) { setDragOffset(value.toPointF()); });
        }
        // Returns from the current offset to rest over 500 ms with an OutCubic curve.
        springBack_->setStartValue(dragOffset_);
        springBack_->setEndValue(QPointF());
        springBack_->start();
        break;
    }
}

void ToastView::setDragOffset(QPointF offset)
{
    // Emits only on a real change, so the container reflows only when the card moved.
    if (dragOffset_ != offset) {
        dragOffset_ = offset;
        emit displacementChanged();
    }
}

QPointF ToastView::displacement() const
{
    return dragOffset_ + transitionOffset_;
}

void ToastView::animateEntry()
{
    // The card starts one full height above its place. At 68 high, it slides from −68 to 0 as the
    // opacity goes from 0 to 1.
    const qreal rise = -heightForWidth(width());
    runTransition(0.0, 1.0, [rise](qreal shown) { return QPointF(0, (1 - shown) * rise); });
}

void ToastView::animateExitAndDelete()
{
    // Disabled, the card takes no more clicks or drags while it leaves.
    setEnabled(false);
    const qreal travel = width();
    // Fading from the current opacity means an exit during the entry continues from where it is;
    // the card travels its own width to the right.
    runTransition(opacity_ ? opacity_->opacity() : 1.0, 0.0, [travel](qreal shown) { return QPointF((1 - shown) * travel, 0); });
    // Connected after runTransition, because runTransition drops every connection from the
    // animation to this view.
    connect(transition_, &QVariantAnimation::finished, this, &QObject::deleteLater);
}

void ToastView::runTransition(qreal fromOpacity, qreal toOpacity, std::function<QPointF(qreal)> offsetAt)
{
    // The opacity effect and the animation are made once and shared by entry and exit.
    if (!opacity_) {
        opacity_ = new QGraphicsOpacityEffect(this);
        setGraphicsEffect(opacity_);
    }
    if (!transition_) {
        transition_ = new QVariantAnimation(this);
        transition_->setDuration(kTransitionMs);
        transition_->setEasingCurve(overlay::easeOut());
    }
    transition_->stop();
    // Removes the previous transition's value mapping, and any pending deleteLater, so only this
    // transition drives the card.
    transition_->disconnect(this);
    transition_->setStartValue(fromOpacity);
    transition_->setEndValue(toOpacity);
    // Each step sets the fade and the slide together and tells the container to move the card.
    connect(transition_, &QVariantAnimation::valueChanged, this, [this, offsetAt = std::move(offsetAt)](const QVariant& value) {
        const qreal shown = value.toReal();
        opacity_->setOpacity(shown);
        transitionOffset_ = offsetAt(shown);
        emit displacementChanged();
    });
    transition_->start();
}

}  // namespace ondral
