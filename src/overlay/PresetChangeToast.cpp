/*
 * Turns a preset choice into the toast's content and paints it as a dark rounded card. The card
 * holds the symbol when it exists as a symbol icon, the name elided to 260 units, and a green
 * check mark when grammar correction is on. cardSize measures the same parts that paintEvent
 * draws, in the same order, so the card fits what it shows. The size hint adds a margin on each
 * side for the shadow, and the card is centred in whatever size the widget gets. The card's
 * outline is declared to the floating panel on every show and resize.
 */
#include "overlay/PresetChangeToast.h"

#include "overlay/DesignSystem.h"
#include "overlay/FloatingPanel.h"
#include "overlay/Painting.h"
#include "platform/SymbolIcons.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace ondral {

namespace {

constexpr qreal kSymbolSize = 16;
constexpr qreal kCheckSize = 12;
constexpr qreal kSpacing = 12;
constexpr qreal kNameSpacing = 6;
constexpr qreal kPaddingH = 16;
constexpr qreal kPaddingV = 12;
constexpr qreal kRadius = 25;
constexpr qreal kMaxNameWidth = 260;
// Room around the card for its shadow (black at 0.1, radius 8, 4 down).
constexpr qreal kMarginH = 12;
constexpr qreal kMarginV = 9;
const DesignSystem::Shadow kShadow{QColor::fromRgbF(0, 0, 0, 0.1f), 8, 0, 4};

QFont nameFont()
{
    return DesignSystem::Fonts::systemFont(14, QFont::DemiBold);
}

}  // namespace

// A selected custom preset wins over the built-in preset. With neither, the toast shows the
// "text.bubble" symbol and "None". The grammar flag passes through unchanged in each case.
PresetToastContent presetToastContent(std::optional<TranscriptionPreset> preset,
                                      const std::optional<CustomPreset>& customPreset, bool grammarEnabled)
{
    if (customPreset)
        return {customPreset->icon, customPreset->name, grammarEnabled};
    if (!preset)
        return {QStringLiteral("text.bubble"), QStringLiteral("None"), grammarEnabled};
    return {icon(*preset), displayName(*preset), grammarEnabled};
}

PresetChangeToast::PresetChangeToast(std::optional<TranscriptionPreset> preset,
                                     const std::optional<CustomPreset>& customPreset, bool grammarEnabled,
                                     QWidget* parent)
    : QWidget(parent), content_(presetToastContent(preset, customPreset, grammarEnabled))
{
    setObjectName(QStringLiteral("presetChangeToast"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(content_.showsGrammarCheck ? content_.name + QStringLiteral(", grammar correction on")
                                                 : content_.name);
}

QString PresetChangeToast::elidedName() const
{
    return QFontMetricsF(nameFont()).elidedText(content_.name, Qt::ElideRight, kMaxNameWidth);
}

QSizeF PresetChangeToast::cardSize() const
{
    const QFontMetricsF metrics(nameFont());
    // The width adds, to the padding and the elided name, the symbol and its gap only when the
    // icon exists, and the check mark and its gap only when it shows. A 100.2-wide name with both
    // gives 32 + 101 + 28 + 18 = 179. As the name is elided at 260, the card is never wider than
    // 338.
    qreal width = kPaddingH * 2 + std::ceil(metrics.horizontalAdvance(elidedName()));
    if (platform::SymbolIcons::has(content_.symbol))
        width += kSymbolSize + kSpacing;
    if (content_.showsGrammarCheck)
        width += kNameSpacing + kCheckSize;
    const qreal height = kPaddingV * 2 + std::max(kSymbolSize, std::ceil(metrics.height()));
    return {width, height};
}

QRectF PresetChangeToast::cardRect() const
{
    const QSizeF card = cardSize();
    return QRectF(QPointF((width() - card.width()) / 2, (height() - card.height()) / 2), card);
}

QSize PresetChangeToast::sizeHint() const
{
    const QSizeF card = cardSize();
    // The margins leave room for the shadow: a 179 x 44 card gives a 203 x 62 hint.
    return QSizeF(card.width() + kMarginH * 2, card.height() + kMarginV * 2).toSize();
}

void PresetChangeToast::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF card = cardRect();
    const QPainterPath shape = overlay::roundedRect(card, kRadius);
    const bool translucent = FloatingPanel::canPaintTranslucent(this);
    if (translucent)
        overlay::paintShadow(painter, shape, kShadow);
    // A dark material: the toast floats over whatever the desktop shows.
    painter.setPen(Qt::NoPen);
    // Without translucency no shadow is painted and the fill is opaque, in the same colour.
    painter.setBrush(translucent ? QColor::fromRgbF(0.13f, 0.13f, 0.15f, 0.9f) : QColor::fromRgbF(0.13f, 0.13f, 0.15f));
    painter.drawPath(shape);

    qreal x = card.left() + kPaddingH;
    const qreal midY = card.center().y();
    if (platform::SymbolIcons::has(content_.symbol)) {
        platform::SymbolIcons::paint(painter, QRectF(x, midY - kSymbolSize / 2, kSymbolSize, kSymbolSize), content_.symbol,
                             DesignSystem::Colors::white());
        x += kSymbolSize + kSpacing;
    }
    const QString name = elidedName();
    const QFontMetricsF metrics(nameFont());
    const qreal nameWidth = std::ceil(metrics.horizontalAdvance(name));
    painter.setFont(nameFont());
    painter.setPen(QColor::fromRgbF(1, 1, 1, 0.92f));
    painter.drawText(QRectF(x, card.top(), nameWidth + 1, card.height()), Qt::AlignVCenter | Qt::AlignLeft, name);
    // x advances by the measured width, not by the text box's extra unit, so the check mark sits
    // kNameSpacing after the name.
    x += nameWidth;
    if (content_.showsGrammarCheck)
        platform::SymbolIcons::paint(painter, QRectF(x + kNameSpacing, midY - kCheckSize / 2, kCheckSize, kCheckSize),
                             QStringLiteral("checkmark.circle.fill"), DesignSystem::SystemColors::green());
}

void PresetChangeToast::resizeEvent(QResizeEvent* event)
{
    declareShape();
    QWidget::resizeEvent(event);
}

void PresetChangeToast::showEvent(QShowEvent* event)
{
    declareShape();
    QWidget::showEvent(event);
}

void PresetChangeToast::declareShape()
{
    FloatingPanel::declareContentShape(*this, overlay::roundedRect(cardRect(), kRadius));
}

}  // namespace ondral
