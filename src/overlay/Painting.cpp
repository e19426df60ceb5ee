/*
 * Painting helpers of the overlay. A soft shadow is made by drawing a shape's silhouette into an
 * image, blurring its alpha with repeated box passes and tinting it. Other helpers build
 * rounded-rectangle and capsule paths with clamped radii, an inside stroke and a field frame.
 * Warning text is drawn behind a triangle sign and wrapped into whole-word lines, the last allowed
 * one elided, and warningTextLines shares paintWarningText's layout so callers see the painted
 * lines. Two cubic easing curves serve the animations.
 */
#include "overlay/Painting.h"

#include "platform/SymbolIcons.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

namespace ondral::overlay {

namespace {

// One pass of a box blur of half-width `r` over the alpha bytes of `image`
// (premultiplied black, so alpha is all there is), along rows or columns.
void boxBlurAlpha(QImage& image, int r, bool alongRows)
{
    // A half-width of 0 or less would leave the image unchanged, so it returns at once.
    if (r <= 0)
        return;
    const int width = image.width(), height = image.height();
    const int lines = alongRows ? height : width, length = alongRows ? width : height;
    const qsizetype stride = image.bytesPerLine();
    uchar* bits = image.bits();
    std::vector<int> line(static_cast<std::size_t>(length));
    const int window = 2 * r + 1;
    for (int l = 0; l < lines; ++l) {
        auto at = [&](int i) -> uchar& {
            const int x = alongRows ? i : l, y = alongRows ? l : i;
            return bits[y * stride + x * 4 + 3];  // alpha of a 32-bit pixel in memory order B, G, R, A
        };
        // The line is copied first because each write replaces a value the running sum still
        // needs.
        for (int i = 0; i < length; ++i)
            line[static_cast<std::size_t>(i)] = at(i);
        int sum = 0;
        for (int i = -r; i <= r; ++i)
            sum += (i >= 0 && i < length) ? line[static_cast<std::size_t>(i)] : 0;
        for (int i = 0; i < length; ++i) {
            // Integer division truncates, so the blur can only darken, never overshoot 255.
            at(i) = static_cast<uchar>(sum / window);
            const int leaving = i - r, entering = i + r + 1;
            if (leaving >= 0)
                sum -= line[static_cast<std::size_t>(leaving)];
            if (entering < length)
                sum += line[static_cast<std::size_t>(entering)];
        }
    }
}

}  // namespace

void paintShadow(QPainter& painter, const QPainterPath& shape, const DesignSystem::Shadow& shadow)
{
    if (shape.isEmpty() || shadow.color.alpha() == 0)
        return;
    // With no blur radius the shadow is just the shape filled and offset, with no image.
    if (shadow.radius <= 0) {
        painter.save();
        painter.setPen(Qt::NoPen);
        painter.setBrush(shadow.color);
        painter.drawPath(shape.translated(shadow.x, shadow.y));
        painter.restore();
        return;
    }
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The image matches device pixels under the painter's horizontal scale. The 1e-3 floor keeps a
    // zero scale from making an empty image.
    const qreal scale = dpr * std::max(std::abs(painter.worldTransform().m11()), 1e-3);
    // A margin of 1.5 times the radius leaves room for the blur to spread past the shape's bounds.
    const qreal margin = shadow.radius * 1.5;
    const QRectF area = shape.boundingRect().adjusted(-margin, -margin, margin, margin);
    QImage image((area.size() * scale).toSize() + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return;
    image.fill(Qt::transparent);
    {
        QPainter silhouette(&image);
        silhouette.setRenderHint(QPainter::Antialiasing);
        silhouette.scale(scale, scale);
        silhouette.translate(-area.topLeft());
        silhouette.setPen(Qt::NoPen);
        silhouette.setBrush(Qt::black);
        silhouette.drawPath(shape);
    }
    // Three box passes approximate a Gaussian whose spread is about half the radius.
    const int r = std::max(1, static_cast<int>(std::lround(shadow.radius * 0.5 * scale)));
    for (int pass = 0; pass < 3; ++pass) {
        boxBlurAlpha(image, r, true);
        boxBlurAlpha(image, r, false);
    }
    {
        QPainter tint(&image);
        // SourceIn keeps the blurred alpha and takes the shadow's colour, so the final alpha is
        // the colour's alpha times the blur.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(image.rect(), shadow.color);
    }
    // Setting the ratio to the same scale makes drawImage map the image back onto the logical
    // area.
    image.setDevicePixelRatio(scale);
    painter.drawImage(area.topLeft() + QPointF(shadow.x, shadow.y), image);
}

QPainterPath roundedRect(const QRectF& rect, qreal radius)
{
    // The radius is clamped to half the shorter side, so the corners never overlap; a negative
    // radius becomes 0.
    const qreal r = std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2);
    QPainterPath path;
    path.addRoundedRect(rect, r, r);
    return path;
}

QPainterPath capsule(const QRectF& rect)
{
    // For example, a 20 x 8 rect gets radius 4, giving fully round ends.
    return roundedRect(rect, std::min(rect.width(), rect.height()) / 2);
}

void strokeInside(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color, qreal width)
{
    if (width <= 0 || color.alpha() == 0)
        return;
    // Insetting by half the pen width keeps the whole stroke inside rect. Shrinking the radius by
    // the same amount keeps the curve concentric with the fill.
    const qreal half = width / 2;
    painter.save();
    painter.setPen(QPen(color, width));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(roundedRect(rect.adjusted(half, half, -half, -half), radius - half));
    painter.restore();
}

void paintFieldFrame(QPainter& painter, const QRectF& rect)
{
    constexpr qreal kRadius = 8;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(DesignSystem::Colors::white10());
    painter.drawPath(roundedRect(rect, kRadius));
    painter.restore();
    strokeInside(painter, rect, kRadius, DesignSystem::Colors::white08(), 1);
}

namespace {

constexpr qreal kWarningSign = 12, kWarningSpacing = 8;

void paintWarningSign(QPainter& painter, qreal left, qreal centreY)
{
    platform::SymbolIcons::paint(painter, QRectF(left, centreY - kWarningSign / 2, kWarningSign, kWarningSign),
                                 QStringLiteral("exclamationmark.triangle.fill"), DesignSystem::SystemColors::yellow());
}

// White space folded to single spaces as QString::simplified() does, but a
// no-break space stays: it keeps a figure with its unit on one line.
QString foldedWhiteSpace(const QString& text)
{
    QString folded;
    bool gap = false;
    for (const QChar c : text) {
        // A gap is only remembered after some text, so leading white space is dropped, and
        // trailing white space never emits a space: "  a \n b " becomes "a b".
        if (c.isSpace() && c != QChar::Nbsp) {
            gap = !folded.isEmpty();
            continue;
        }
        if (std::exchange(gap, false))
            folded += u' ';
        folded += c;
    }
    return folded;
}

}  // namespace

QStringList wrappedLines(const QString& text, const QFont& font, qreal width, int maxLines)
{
    const QFontMetricsF metrics(font);
    const QString whole = foldedWhiteSpace(text);
    // Whole words per line (a word wider than a line is broken), as many
    // lines as allowed; the last one allowed takes the rest, elided.
    QTextLayout layout(whole, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // A maxLines below 1 counts as 1. The last allowed line takes everything from its start to
        // the end, elided to the width on one line.
        if (lines.size() == std::max(1, maxLines) - 1) {
            lines << metrics.elidedText(whole.mid(line.textStart()), Qt::ElideRight, width);
            break;
        }
        // Trimming drops the space the layout leaves at a word break.
        lines << whole.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

void paintWarningText(QPainter& painter, const QRectF& box, const QString& text, const QFont& font,
                      const QColor& color)
{
    const qreal textLeft = box.left() + kWarningSign + kWarningSpacing;
    const qreal width = box.right() - textLeft;
    if (width <= 0)
        return;
    const qreal lineHeight = QFontMetricsF(font).lineSpacing();
    const QStringList lines = warningTextLines(box, text, font);
    // The block of lines is centred vertically in the box, and the sign sits beside the first
    // line.
    const qreal top = box.center().y() - lines.size() * lineHeight / 2;
    paintWarningSign(painter, box.left(), top + lineHeight / 2);
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    for (qsizetype i = 0; i < lines.size(); ++i)
        painter.drawText(QRectF(textLeft, top + i * lineHeight, width, lineHeight), Qt::AlignVCenter | Qt::AlignLeft,
                         lines[i]);
    painter.restore();
}

QStringList warningTextLines(const QRectF& box, const QString& text, const QFont& font)
{
    const qreal width = box.width() - kWarningSign - kWarningSpacing;
    if (width <= 0)
        return {};
    // Allows as many lines as whole line spacings fit the height: 40 high at 16 spacing gives 2. A
    // result of 0 is treated as 1 by wrappedLines.
    return wrappedLines(text, font, width, int(box.height() / QFontMetricsF(font).lineSpacing()));
}

void paintWarningLine(QPainter& painter, const QRectF& line, const QString& text, const QFont& font,
                      const QColor& color)
{
    paintWarningSign(painter, line.left(), line.center().y());
    // The text starts 20 in, past the 12-wide sign and the 8 of spacing.
    const QRectF textRect = line.adjusted(kWarningSign + kWarningSpacing, 0, 0, 0);
    if (textRect.width() <= 0)
        return;
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetricsF(font).elidedText(text.simplified(), Qt::ElideRight, textRect.width()));
    painter.restore();
}

QEasingCurve easeOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // Control points (0, 0) and (0.58, 1), the standard CSS ease-out.
    curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

QEasingCurve easeInOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // Control points (0.42, 0) and (0.58, 1), the standard CSS ease-in-out.
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

}  // namespace ondral::overlay
