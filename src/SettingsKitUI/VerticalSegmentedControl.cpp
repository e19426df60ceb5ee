/*
 * Draws a row of equal cards, each a rounded tile with an optional symbol above a title of up to
 * two lines, and ties the chosen card to an int selection binding. All geometry comes from the
 * current width on each call: cardWidth shares the width left after padding and spacing, and
 * cardHeight adds the lines of the tallest title. cardRect, tileRect and titleLines build on those
 * two for painting and for hit tests. Each card has a hover and a selected AnimatedValue that
 * repaint on change, and highlightOne receives them with the hovered or selected index. Clicks and
 * Left/Right keys go through choose, while outside changes to the binding reach refresh through
 * observe.
 */
#include "SettingsKitUI/VerticalSegmentedControl.h"

#include "SettingsKitUI/Motion.h"
#include "platform/SymbolIcons.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>

using ondral::platform::SymbolIcons;

namespace SettingsKitUI {

namespace {

constexpr qreal kCardSpacing = 8;
constexpr qreal kTileHeight = 60;
constexpr qreal kTileRadius = 12;
constexpr qreal kTitleGap = 12;
constexpr qreal kSymbolSide = 20;
constexpr int kMaxTitleLines = 2;
const Motion kCardMotion = Motion::easeOut(0.15);

QColor white(qreal opacity) { return QColor::fromRgbF(1, 1, 1, static_cast<float>(opacity)); }

QFont titleFont() { return systemFont(13, QFont::Medium); }

// `text` broken into lines of `width`, at most two; a cut second line ends with an ellipsis.
QStringList wrapTitle(const QString& text, qreal width)
{
    // Empty text gives no lines. A width of zero, below zero or NaN keeps the whole text as a
    // single line.
    if (text.isEmpty() || !(width > 0))
        return text.isEmpty() ? QStringList{} : QStringList{text};
    const QFont font = titleFont();
    QTextLayout layout(text, font);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QList<QTextLine> lines;
    // Lines are created until the text runs out, each one as wide as the card.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines << line;
    }
    layout.endLayout();
    QStringList result;
    for (int i = 0; i < std::min<int>(kMaxTitleLines, static_cast<int>(lines.size())); ++i) {
        const QTextLine& line = lines.at(i);
        // The cut-off case applies only when the layout made more than two lines. The second line
        // then takes all the remaining text, with whitespace simplified, elided to the width.
        const bool last = i == kMaxTitleLines - 1 && lines.size() > kMaxTitleLines;
        const QString piece = last ? text.mid(line.textStart()) : text.mid(line.textStart(), line.textLength());
        result << (last ? QFontMetricsF(font).elidedText(piece.simplified(), Qt::ElideRight, width)
                        : piece.trimmed());
    }
    return result;
}

}  // namespace

VerticalSegmentedControlCore::VerticalSegmentedControlCore(QList<SegmentCard> cards, Binding<int> selection,
                                                           QWidget* parent)
    : SettingsControl(parent), cards_(std::move(cards)), selection_(std::move(selection))
{
    setObjectName(QStringLiteral("VerticalSegmentedControl"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Height-for-width makes layouts ask heightForWidth, since wrapped titles make the height
    // depend on the width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // One hover and one selected animation per card, held at the same index as cards_.
    for (qsizetype i = 0; i < cards_.size(); ++i) {
        auto* hover = new AnimatedValue(0, this);
        auto* selected = new AnimatedValue(0, this);
        connect(hover, &AnimatedValue::changed, this, qOverload<>(&QWidget::update));
        connect(selected, &AnimatedValue::changed, this, qOverload<>(&QWidget::update));
        hover_ << hover;
        selected_ << selected;
    }
    // The starting selection is shown at once, with no animation.
    if (const auto k = selectedCard())
        selected_.at(*k)->jumpTo(1);
    // Outside changes to the binding update the highlight through refresh.
    selection_.observe(this, [this] { refresh(); });
}

std::optional<int> VerticalSegmentedControlCore::selectedCard() const
{
    const int index = selection_.value();
    // A selection of -1, or one past the last card, means no card is selected.
    return index >= 0 && index < cards_.size() ? std::optional<int>(index) : std::nullopt;
}

qreal VerticalSegmentedControlCore::cardWidth(qreal width) const
{
    const qsizetype n = cards_.size();
    if (n == 0)
        return 0;
    // Example: width 400, a theme padding of 16 and three cards give (400 - 32 - 16) / 3 = 117.33.
    return std::max<qreal>(0, (width - 2 * theme().padding - kCardSpacing * (n - 1)) / n);
}

int VerticalSegmentedControlCore::cardHeight(qreal width) const
{
    const qreal lineHeight = QFontMetricsF(titleFont()).height();
    int lines = 0;
    for (const SegmentCard& card : cards_)
        lines = std::max(lines, static_cast<int>(wrapTitle(card.title, cardWidth(width)).size()));
    // Every card gets the same height, set by the title with the most lines. Example: a line
    // height of 16 and two lines give 60 + 12 + 32 = 104.
    return static_cast<int>(std::ceil(kTileHeight + kTitleGap + lines * lineHeight));
}

int VerticalSegmentedControlCore::heightForWidth(int width) const
{
    const int padding = qRound(2 * theme().padding);
    // With no cards the height is only the padding.
    return cards_.isEmpty() ? padding : padding + cardHeight(width);
}

QSize VerticalSegmentedControlCore::sizeHint() const
{
    // Asks for 100 per card plus the 8 gaps between cards.
    const int width = qRound(2 * theme().padding + cards_.size() * 100 + std::max<qsizetype>(0, cards_.size() - 1) * 8);
    return {width, heightForWidth(width)};
}

QSize VerticalSegmentedControlCore::minimumSizeHint() const
{
    // Allows 40 per card with no gaps, so titles wrap more as the control narrows.
    const int width = qRound(2 * theme().padding + cards_.size() * 40);
    return {width, heightForWidth(width)};
}

QRectF VerticalSegmentedControlCore::cardRect(int index) const
{
    const qreal padding = theme().padding;
    const qreal w = cardWidth(width());
    const qreal h = cardHeight(width());
    // Cards are centred in any extra height, but never placed above the top padding.
    const qreal top = padding + std::max<qreal>(0, (height() - 2 * padding - h) / 2);
    return {padding + index * (w + kCardSpacing), top, w, static_cast<qreal>(h)};
}

QRectF VerticalSegmentedControlCore::tileRect(int index) const
{
    const QRectF card = cardRect(index);
    return {card.left(), card.top(), card.width(), kTileHeight};
}

QStringList VerticalSegmentedControlCore::titleLines(int index) const
{
    return wrapTitle(cards_.at(index).title, cardWidth(width()));
}

QString VerticalSegmentedControlCore::accessibleValue() const
{
    const auto k = selectedCard();
    return k ? cards_.at(*k).title : QString();
}

void VerticalSegmentedControlCore::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = color(platformAccentColor());
    const QFont font = titleFont();
    const qreal lineHeight = QFontMetricsF(font).height();
    p.setFont(font);
    for (int i = 0; i < cards_.size(); ++i) {
        const qreal hover = hover_.at(i)->value();
        const qreal selected = selected_.at(i)->value();
        const QRectF card = cardRect(i);
        p.save();
        // A hovered card grows by up to 2% about its centre. save and restore keep the scale from
        // reaching the next card.
        scaleAbout(p, card.center(), 1 + 0.02 * hover);

        const QRectF tile = tileRect(i);
        p.setPen(Qt::NoPen);
        // Blends the idle tile colour towards the hover colour, then towards the selected colour.
        p.setBrush(mix(mix(white(0.05), white(0.08), hover), white(0.15), selected));
        p.drawRoundedRect(tile, kTileRadius, kTileRadius);
        QLinearGradient border(tile.topLeft(), tile.bottomLeft());
        border.setColorAt(0, mix(mix(white(0.1), white(0.2), hover), withOpacity(accent, 0.8), selected));
        border.setColorAt(1, mix(mix(white(0.05), white(0.1), hover), withOpacity(accent, 0.4), selected));
        strokeInside(p, tile, kTileRadius, QPen(QBrush(border), 1));
        if (const auto& symbol = cards_.at(i).symbol) {
            const QRectF box(tile.center().x() - kSymbolSide / 2, tile.center().y() - kSymbolSide / 2, kSymbolSide,
                             kSymbolSide);
            SymbolIcons::paint(p, box, *symbol, mix(white(0.7), accent, selected));
        }

        p.setPen(mix(white(0.7), white(1.0), selected));
        qreal y = tile.bottom() + kTitleGap;
        // The title lines start 12 below the tile, one line height apart, centred in the card's
        // width.
        for (const QString& line : titleLines(i)) {
            p.drawText(QRectF(card.left(), y, card.width(), lineHeight), Qt::AlignHCenter | Qt::AlignTop, line);
            y += lineHeight;
        }
        p.restore();
    }
    if (showsFocusRing()) {
        // The focus ring goes around the selected tile only, so with no selection nothing shows
        // focus.
        if (const auto k = selectedCard())
            paintFocusRing(p, tileRect(*k), kTileRadius, accent);
    }
}

std::optional<int> VerticalSegmentedControlCore::cardAt(QPointF point) const
{
    for (int i = 0; i < cards_.size(); ++i) {
        if (cardRect(i).contains(point))
            return i;
    }
    return std::nullopt;
}

void VerticalSegmentedControlCore::setHovered(std::optional<int> index)
{
    // An unchanged hover index is skipped, so moving within one card does not restart its
    // animation.
    if (index == hovered_)
        return;
    hovered_ = index;
    highlightOne(hover_, hovered_, kCardMotion);
}

void VerticalSegmentedControlCore::mouseMoveEvent(QMouseEvent* event)
{
    setHovered(cardAt(event->position()));
}

void VerticalSegmentedControlCore::leaveEvent(QEvent* event)
{
    setHovered(std::nullopt);
    SettingsControl::leaveEvent(event);
}

void VerticalSegmentedControlCore::mouseReleaseEvent(QMouseEvent* event)
{
    // Selection happens on release of the left button, and only over a card.
    if (event->button() != Qt::LeftButton)
        return;
    if (const auto card = cardAt(event->position()))
        choose(*card);
}

void VerticalSegmentedControlCore::keyPressEvent(QKeyEvent* event)
{
    if (cards_.isEmpty() || (event->key() != Qt::Key_Left && event->key() != Qt::Key_Right)) {
        SettingsControl::keyPressEvent(event);
        return;
    }
    const int last = static_cast<int>(cards_.size()) - 1;
    // With no selection, Left starts past the end and lands on the last card, and Right starts at
    // -1 and lands on the first.
    const int k = selectedCard().value_or(event->key() == Qt::Key_Left ? last + 1 : -1);
    // The clamp stops at the ends instead of wrapping around.
    const int next = std::clamp(k + (event->key() == Qt::Key_Left ? -1 : 1), 0, last);
    // At an end the index stays the same, so nothing is written.
    if (next != selection_.value())
        choose(next);
}

void VerticalSegmentedControlCore::resizeEvent(QResizeEvent* event)
{
    SettingsControl::resizeEvent(event);
    // The card geometry depends on the width, so a resize needs a repaint.
    update();
}

void VerticalSegmentedControlCore::choose(int index)
{
    selection_.setValue(index);  // also the selected card's case again
    refresh();
}

void VerticalSegmentedControlCore::refresh()
{
    // Moves the selected highlight to the bound card, or to none when the binding is out of range.
    highlightOne(selected_, selectedCard(), kCardMotion);
    announceValueChange();
}

}  // namespace SettingsKitUI
