/*
 * Maps symbol names to recipes and renders them as tinted monochrome images. A recipe is a list of
 * layers: an embedded SVG icon, a vector shape drawn on a 16-unit grid, or letters. renderSymbol
 * draws each layer into its own square image and composites it, with cut layers erasing what came
 * before. It then replaces the colour of everything drawn with the requested one. Rendered images
 * are cached by name, pixel side and colour in a QCache bounded by byte cost. icon, pixmap, image
 * and paint all go through that cache; the table, renderers, cache and set of reported names are
 * function-local statics shared by every call.
 */
#include "platform/SymbolIcons.h"

#include <QCache>
#include <QFont>
#include <QHash>
#include <QIconEngine>
#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QSet>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace ondral::platform {

namespace {

// Used for the two warnings: an embedded icon that cannot be read and a name the table does not
// know.
Q_LOGGING_CATEGORY(lcSymbols, "app.ondral.platform.symbols")

// Recipes are drawn on a 16 x 16 grid, the grid of the embedded symbolic icons.
constexpr qreal kGrid = 16.0;

// Shapes drawn here, where no embedded icon fits.
enum class Shape {
    // Each value has its own case in shapePath; a value reaching no case draws an empty path.
    Disc, Ring, RoundedSquare, Arrow, Bolt, Cloud, CloudOutline, Globe, Waveform, Sparkles, Wand,
    Shield, ShieldOutline, Seal, Tag, TagOutline, Flag, FlagOutline, Bookmark, Folder, Envelope,
    Bubble, BubbleOutline, TextBubble, Bubbles, BubblesOutline, People, PeopleOutline, MicOutline,
    Lightbulb, DocText, Book, BookOutline, OpenSquare, Sliders, InfoMark, Missing,
};

// One layer of a recipe: an embedded icon, a shape or letters, placed in a
// box of the grid and turned about the box's centre. A cut layer erases what
// lies below it; an opaque layer has its faded parts drawn at full strength.
struct Layer {
    // Kind picks which field renderLayer reads: Icon takes `source` as a resource file stem,
    // Letters takes it as text, and Shape takes `shape`.
    enum class Kind { Icon, Shape, Letters };
    Kind kind = Kind::Icon;
    QString source;
    Shape shape = Shape::Disc;
    // Defaults to the whole grid, so a layer never placed with in() covers the full symbol.
    QRectF box{0, 0, kGrid, kGrid};
    // In degrees, clockwise on screen because y grows downwards; Arrow points up at 0, so
    // turned(90) points it right and turned(225) down-left.
    qreal rotation = 0;
    bool cut = false;
    bool opaque = false;

    // The builders return modified copies, so table entries can chain them, as in
    // shape(Shape::Arrow).turned(180).in(4, 4, 8, 8).
    Layer in(qreal x, qreal y, qreal w, qreal h) const { Layer l = *this; l.box = {x, y, w, h}; return l; }
    Layer in(const QRectF& r) const { return in(r.x(), r.y(), r.width(), r.height()); }
    Layer turned(qreal degrees) const { Layer l = *this; l.rotation = degrees; return l; }
    Layer cutOut() const { Layer l = *this; l.cut = true; return l; }
    Layer solid() const { Layer l = *this; l.opaque = true; return l; }
};

// The name is a file stem without extension; iconRenderer turns it into ":/symbols/<name>.svg".
Layer icon(const char* file)
{
    Layer l;
    l.source = QString::fromLatin1(file);
    return l;
}
Layer shape(Shape s)
{
    Layer l;
    l.kind = Layer::Kind::Shape;
    l.shape = s;
    return l;
}
// Decoded as UTF-8 rather than Latin-1 so that non-Latin letters in the table survive.
Layer letters(const char* utf8)
{
    Layer l;
    l.kind = Layer::Kind::Letters;
    l.source = QString::fromUtf8(utf8);
    return l;
}

using Recipe = std::vector<Layer>;

// A badge in the lower trailing corner: room cut around it, then its content.
const QRectF kBadgeRoom{7, 7, 11, 11};
// The room starts 1.5 units before the badge and runs past the grid's edge, so the cut circle
// leaves a gap between the base icon and the badge.
const QRectF kBadge{8.5, 8.5, 7.5, 7.5};
// Marks sit one unit inside the badge disc, so a mark cut out of the disc keeps a rim around it.
const QRectF kBadgeMark{9.5, 9.5, 5.5, 5.5};
// Layer order is what makes the badge work: the base icon first, then the disc that clears the
// room, then the badge layers drawn normally into the hole.
Recipe badged(const char* base, const Recipe& badge)
{
    Recipe r{icon(base), shape(Shape::Disc).in(kBadgeRoom).cutOut()};
    r.insert(r.end(), badge.begin(), badge.end());
    return r;
}

// Built once on first use; QHash keeps no order, which is why names() sorts the keys.
const QHash<QString, Recipe>& table()
{
    static const QHash<QString, Recipe> symbols{
        {"app", {icon("application-x-executable")}},
        {"arrow.clockwise", {icon("view-refresh")}},
        {"arrow.down", {shape(Shape::Arrow).turned(180)}},
        {"arrow.down.circle", {shape(Shape::Ring), shape(Shape::Arrow).turned(180).in(4, 4, 8, 8)}},
        {"arrow.down.circle.fill", {shape(Shape::Disc), shape(Shape::Arrow).turned(180).in(4, 4, 8, 8).cutOut()}},
        {"arrow.down.left", {shape(Shape::Arrow).turned(225)}},
        {"arrow.down.right", {shape(Shape::Arrow).turned(135)}},
        {"arrow.left", {shape(Shape::Arrow).turned(270)}},
        {"arrow.right", {shape(Shape::Arrow).turned(90)}},
        {"arrow.triangle.2.circlepath", {icon("emblem-synchronizing")}},
        {"arrow.up", {shape(Shape::Arrow)}},
        {"arrow.up.left", {shape(Shape::Arrow).turned(315)}},
        {"arrow.up.right", {shape(Shape::Arrow).turned(45)}},
        {"bolt.fill", {shape(Shape::Bolt)}},
        {"book", {shape(Shape::BookOutline)}},
        {"book.fill", {shape(Shape::Book)}},
        {"bookmark", {icon("user-bookmarks")}},
        {"bookmark.fill", {shape(Shape::Bookmark)}},
        {"bubble.left.and.bubble.right", {shape(Shape::BubblesOutline)}},
        {"bubble.left.and.bubble.right.fill", {shape(Shape::Bubbles)}},
        {"calendar", {icon("x-office-calendar")}},
        {"character.cyrillic", {letters("Б").in(2, 1, 12, 14)}},
        {"character.textbox", {shape(Shape::RoundedSquare), letters("A").in(4, 3.5, 8, 9)}},
        {"checkmark", {icon("object-select")}},
        {"checkmark.circle", {shape(Shape::Ring), icon("object-select").in(4, 4, 8, 8)}},
        {"checkmark.circle.fill", {icon("emblem-default")}},
        {"checkmark.seal.fill", {shape(Shape::Seal), icon("object-select").in(4, 4, 8, 8).cutOut()}},
        {"checkmark.shield.fill", {shape(Shape::Shield), icon("object-select").in(4, 3.5, 8, 8).cutOut()}},
        {"chevron.down", {icon("go-down")}},
        {"chevron.up", {icon("go-up")}},
        {"circle.grid.3x3", {icon("view-app-grid")}},
        {"cloud", {shape(Shape::CloudOutline)}},
        {"cloud.fill", {shape(Shape::Cloud)}},
        {"doc.on.doc", {icon("edit-copy")}},
        {"doc.text", {shape(Shape::DocText)}},
        {"doc.text.fill", {icon("x-office-document")}},
        {"envelope", {shape(Shape::Envelope)}},
        {"envelope.fill", {icon("mail-unread")}},
        {"exclamationmark.triangle.fill", {icon("dialog-warning")}},
        {"flag", {shape(Shape::FlagOutline)}},
        {"flag.fill", {shape(Shape::Flag)}},
        {"folder", {icon("folder")}},
        {"folder.fill", {shape(Shape::Folder)}},
        {"gear", {icon("emblem-system")}},
        {"globe", {shape(Shape::Globe)}},
        {"hare", {icon("power-profile-performance")}},
        {"info.circle", {icon("help-about")}},
        {"info.circle.fill", {shape(Shape::Disc), shape(Shape::InfoMark).cutOut()}},
        {"key.fill", {icon("dialog-password")}},
        {"keyboard", {icon("input-keyboard")}},
        {"keyboard.badge.ellipsis",
         badged("input-keyboard", {shape(Shape::Disc).in(kBadge), icon("view-more-horizontal").in(kBadgeMark).cutOut()})},
        {"keyboard.fill", {icon("preferences-desktop-keyboard")}},
        {"lightbulb", {icon("dialog-information")}},
        {"lightbulb.fill", {shape(Shape::Lightbulb)}},
        {"lock.shield", {shape(Shape::ShieldOutline), icon("changes-prevent").in(5, 4, 6, 7)}},
        {"lock.shield.fill", {shape(Shape::Shield), icon("changes-prevent").in(5, 3.5, 6, 7).cutOut()}},
        {"magnifyingglass", {icon("system-search")}},
        {"magnifyingglass.circle", {shape(Shape::Ring), icon("system-search").in(4.5, 4.5, 7, 7)}},
        {"message", {shape(Shape::BubbleOutline)}},
        {"message.fill", {shape(Shape::Bubble)}},
        {"mic", {shape(Shape::MicOutline)}},
        {"mic.badge.plus", badged("audio-input-microphone", {icon("list-add").in(kBadge)})},
        {"mic.badge.xmark", badged("audio-input-microphone", {icon("process-stop").in(kBadgeMark)})},
        {"mic.fill", {icon("audio-input-microphone")}},
        {"mic.fill.badge.circle", badged("audio-input-microphone", {shape(Shape::Disc).in(kBadge)})},
        {"mic.fill.badge.ellipsis", badged("audio-input-microphone", {shape(Shape::Disc).in(kBadge),
                                                                       icon("view-more-horizontal").in(kBadgeMark).cutOut()})},
        {"minus", {icon("list-remove")}},
        {"paintbrush", {icon("applications-graphics")}},
        {"pencil", {icon("document-edit")}},
        {"pencil.circle", {shape(Shape::Ring), icon("document-edit").in(4.5, 4.5, 7, 7)}},
        {"person.3", {shape(Shape::PeopleOutline)}},
        {"person.3.fill", {shape(Shape::People)}},
        {"plus", {icon("list-add")}},
        {"plus.circle.fill", {shape(Shape::Disc), icon("list-add").in(4, 4, 8, 8).cutOut()}},
        {"shield.fill", {shape(Shape::Shield)}},
        {"slider.horizontal.below.square.and.square.filled", {shape(Shape::Sliders)}},
        {"sparkles", {shape(Shape::Sparkles)}},
        {"speedometer", {icon("power-profile-balanced")}},
        {"square.and.pencil", {shape(Shape::OpenSquare), icon("document-edit").in(6.5, 0.5, 9, 9)}},
        {"star", {icon("non-starred").solid()}},
        {"star.fill", {icon("starred")}},
        {"stop.fill", {icon("media-playback-stop")}},
        {"tag", {shape(Shape::TagOutline)}},
        {"tag.fill", {shape(Shape::Tag)}},
        {"text.aligncenter", {icon("format-justify-center")}},
        {"text.alignleft", {icon("format-justify-left")}},
        {"text.bubble", {shape(Shape::TextBubble)}},
        {"textformat.abc", {letters("abc")}},
        {"textformat.alt", {letters("Aa")}},
        {"trash", {icon("user-trash")}},
        {"wand.and.stars", {shape(Shape::Wand)}},
        {"waveform", {shape(Shape::Waveform)}},
        {"wrench.and.screwdriver", {icon("preferences-system")}},
        {"xmark", {icon("process-stop")}},
        {"xmark.circle.fill", {shape(Shape::Disc), icon("process-stop").in(4.5, 4.5, 7, 7).cutOut()}},
    };
    // Every recipe here lists its layers bottom first; a `.cutOut()` layer only erases layers
    // listed before it.
    return symbols;
}

// Kept as a static so recipeFor can return a reference for unknown names just as it does for known
// ones.
const Recipe& missingRecipe()
{
    static const Recipe missing{shape(Shape::Missing)};
    return missing;
}

// --- Shapes ---------------------------------------------------------------

QPainterPath stroked(const QPainterPath& path, qreal width)
{
    // Turns a centre line into a fillable outline of the given width. Round caps and joins give
    // bars and corners rounded ends.
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    QPainterPath outline = stroker.createStroke(path);
    // Winding fill keeps places where the stroke overlaps itself filled; with odd-even filling
    // those overlaps would show as holes after filling or uniting.
    outline.setFillRule(Qt::WindingFill);
    return outline;
}

// A segment drawn as a filled bar of `width` units with round ends.
QPainterPath line(QPointF from, QPointF to, qreal width)
{
    QPainterPath p(from);
    p.lineTo(to);
    return stroked(p, width);
}

// Closed only when asked, so callers can either fill the polygon or stroke it as an open line.
QPainterPath polyline(std::initializer_list<QPointF> points, bool closed = false)
{
    QPainterPath p;
    p.addPolygon(QPolygonF(QList<QPointF>(points)));
    if (closed)
        p.closeSubpath();
    return p;
}

QPainterPath circle(QPointF centre, qreal radius)
{
    QPainterPath p;
    p.addEllipse(centre, radius, radius);
    return p;
}

// Takes two corners rather than a position and size, so the table's coordinates read as edges of
// the grid.
QPainterPath roundedRect(qreal x1, qreal y1, qreal x2, qreal y2, qreal radius)
{
    QPainterPath p;
    p.addRoundedRect(QRectF(QPointF(x1, y1), QPointF(x2, y2)), radius, radius);
    return p;
}

// A four-pointed sparkle: concave sides bent towards the centre.
QPainterPath sparkle(QPointF c, qreal r)
{
    // Each quadratic curve uses the centre as its control point, so every side bows inward between
    // two tips that lie `r` from the centre.
    QPainterPath p(c + QPointF(0, -r));
    p.quadTo(c, c + QPointF(r, 0));
    p.quadTo(c, c + QPointF(0, r));
    p.quadTo(c, c + QPointF(-r, 0));
    p.quadTo(c, c + QPointF(0, -r));
    return p;
}

// Straight shoulders down to y 7.5, then two curves meeting at the point (8, 15.25); Shield fills
// it and ShieldOutline strokes it.
QPainterPath shieldPath()
{
    QPainterPath p(QPointF(8, 0.75));
    p.lineTo(14.25, 2.75);
    p.lineTo(14.25, 7.5);
    p.cubicTo(14.25, 11.25, 11.5, 14, 8, 15.25);
    p.cubicTo(4.5, 14, 1.75, 11.25, 1.75, 7.5);
    p.lineTo(1.75, 2.75);
    p.closeSubpath();
    return p;
}

QPainterPath cloudPath()
{
    // A base bar and two overlapping circles united into one outline, so the stroked version has
    // no seams inside the cloud.
    return roundedRect(1, 8, 15, 14, 3).united(circle({5.5, 8.5}, 3.25)).united(circle({9.5, 6.5}, 4.25));
}

QPainterPath bubblePath()
{
    // The rounded body united with a triangular tail at the lower leading corner.
    return roundedRect(1, 1.5, 15, 11.5, 3.5).united(polyline({{3.5, 10}, {3, 15}, {8.5, 11}}, true));
}

// The back bubble (leading, upper) and the front bubble (trailing, lower).
std::pair<QPainterPath, QPainterPath> bubblePaths()
{
    // The back bubble's tail points down-leading and the front's down-trailing; the two bodies
    // overlap between x 6 and 10, y 6 and 8.
    const QPainterPath back = roundedRect(0.75, 1, 10, 8, 2.5).united(polyline({{2, 7}, {1.5, 10.5}, {5.5, 7.5}}, true));
    const QPainterPath front = roundedRect(6, 6, 15.25, 13, 2.5).united(polyline({{14, 12}, {14.5, 15.5}, {10.5, 12.5}}, true));
    return {back, front};
}

// A torso: straight sides under a round top.
QPainterPath torso(qreal cx, qreal top, qreal halfWidth, qreal bottom)
{
    // Starts at the lower left and goes up the side. A half circle of radius halfWidth, whose top
    // touches `top`, crosses over to the right side.
    QPainterPath p(QPointF(cx - halfWidth, bottom));
    p.lineTo(cx - halfWidth, top + halfWidth);
    // The arc starts at 180 degrees (the left point) and sweeps -180 through 90, Qt's upward
    // direction, so it bulges upwards.
    p.arcTo(QRectF(cx - halfWidth, top, 2 * halfWidth, 2 * halfWidth), 180, -180);
    p.lineTo(cx + halfWidth, bottom);
    p.closeSubpath();
    return p;
}

// The person in front and the two behind.
std::pair<QPainterPath, QPainterPath> peoplePaths()
{
    // The front person is taller and wider; the two behind share y positions and sizes, mirrored
    // about x 8.
    const QPainterPath front = circle({8, 4.25}, 2.5).united(torso(8, 8, 4.5, 15));
    const QPainterPath behind = circle({2.75, 5.5}, 1.9)
                                    .united(circle({13.25, 5.5}, 1.9))
                                    .united(torso(2.75, 8.75, 2.5, 13.5))
                                    .united(torso(13.25, 8.75, 2.5, 13.5));
    return {front, behind};
}

QPainterPath flagBanner()
{
    // A banner with a notch cut into its trailing edge at (10.75, 5.75).
    return polyline({{3, 2}, {13.5, 2}, {10.75, 5.75}, {13.5, 9.5}, {3, 9.5}}, true);
}

QPainterPath tagPath()
{
    // A pentagon: square on the leading top corner and pointed at the trailing lower one.
    return polyline({{1.5, 1.5}, {8.25, 1.5}, {14.75, 8}, {8, 14.75}, {1.5, 8.25}}, true);
}

QPainterPath bookPages()
{
    // The left page: curved top and bottom edges, a straight leading edge, and a straight spine at
    // x 7.25.
    QPainterPath left(QPointF(7.25, 3.5));
    left.cubicTo(5.5, 2.25, 3, 2, 0.75, 2.5);
    left.lineTo(0.75, 13.5);
    left.cubicTo(3, 13, 5.5, 13.25, 7.25, 14.5);
    left.closeSubpath();
    // This transform maps x to 16 - x, so the right page is the left one mirrored about the grid's
    // centre line; the spines meet with a 1.5-unit gap.
    return left.united(QTransform(-1, 0, 0, 1, kGrid, 0).map(left));
}

QPainterPath shapePath(Shape s)
{
    // All coordinates are grid units. Filled variants return the area itself, and outline variants
    // return the stroked path, which is also an area to fill.
    switch (s) {
    case Shape::Disc:
        return circle({8, 8}, 7.5);
    case Shape::Ring:
        // Radius 6.75 with a 1.5 stroke puts the outer edge at 7.5, the same as Disc, so rings and
        // discs line up.
        return stroked(circle({8, 8}, 6.75), 1.5);
    case Shape::RoundedSquare:
        return stroked(roundedRect(1.25, 1.25, 14.75, 14.75, 3), 1.5);
    // A shaft from y 14.25 up to 2.5 and two head strokes meeting at its tip; it points up and
    // relies on the layer's rotation for other directions.
    case Shape::Arrow: {
        QPainterPath p(QPointF(8, 14.25));
        p.lineTo(8, 2.5);
        p.moveTo(3, 7.5);
        p.lineTo(8, 2.5);
        p.lineTo(13, 7.5);
        return stroked(p, 2);
    }
    case Shape::Bolt:
        return polyline({{9.75, 0.5}, {2.5, 9.25}, {7.25, 9.25}, {6.25, 15.5}, {13.5, 6.75}, {8.75, 6.75}}, true);
    case Shape::Cloud:
        return cloudPath();
    case Shape::CloudOutline:
        return stroked(cloudPath(), 1.5);
    case Shape::Globe: {
        QPainterPath meridian;
        meridian.addEllipse(QPointF(8, 8), 2.75, 6.75);
        // The outer ring, an oval meridian, the equator, and two shorter latitude lines at y 4.5
        // and 11.5.
        return stroked(circle({8, 8}, 6.75), 1.5)
            .united(stroked(meridian, 1.25))
            .united(line({1.25, 8}, {14.75, 8}, 1.25))
            .united(line({2.5, 4.5}, {13.5, 4.5}, 1))
            .united(line({2.5, 11.5}, {13.5, 11.5}, 1));
    }
    case Shape::Waveform: {
        // Seven bars, 2 units apart from x 2 to x 14, each centred on y 8. The third bar, of
        // height 12, spans y 2 to 14.
        static constexpr qreal heights[] = {3, 7, 12, 8, 10.5, 5, 2.5};
        QPainterPath p;
        for (int i = 0; i < 7; ++i) {
            const qreal x = 2 + 2 * i;
            p.moveTo(x, 8 - heights[i] / 2);
            p.lineTo(x, 8 + heights[i] / 2);
        }
        return stroked(p, 1.5);
    }
    case Shape::Sparkles:
        return sparkle({6.5, 9.5}, 6).united(sparkle({12.75, 3.25}, 2.75)).united(sparkle({13, 12}, 2));
    case Shape::Wand:
        return line({1.75, 14.25}, {9.5, 6.5}, 2)
            .united(sparkle({12.5, 3.5}, 3.25))
            .united(sparkle({5.5, 3}, 1.75))
            .united(sparkle({13, 10}, 1.75));
    case Shape::Shield:
        return shieldPath();
    case Shape::ShieldOutline:
        return stroked(shieldPath(), 1.5);
    case Shape::Seal: {
        QPolygonF points;
        // 24 vertices 15 degrees apart, alternating radius 7.5 and 6.25, which gives 12 points.
        // Using sin for x and -cos for y puts vertex 0 straight above the centre at (8, 0.5).
        for (int i = 0; i < 24; ++i) {
            const qreal angle = std::numbers::pi * i / 12;
            const qreal radius = i % 2 == 0 ? 7.5 : 6.25;
            points << QPointF(8 + radius * std::sin(angle), 8 - radius * std::cos(angle));
        }
        QPainterPath p;
        p.addPolygon(points);
        p.closeSubpath();
        return p;
    }
    case Shape::Tag:
        // Subtracting the circle leaves the tag's hole transparent, so the hole shows the
        // background.
        return tagPath().subtracted(circle({4.75, 4.75}, 1.25));
    case Shape::TagOutline:
        // The outline version draws the hole as a small ring instead.
        return stroked(tagPath(), 1.5).united(stroked(circle({4.75, 4.75}, 1), 1.25));
    case Shape::Flag:
        return line({3, 1.25}, {3, 15}, 1.75).united(flagBanner());
    case Shape::FlagOutline:
        return line({3, 1.25}, {3, 15}, 1.75).united(stroked(flagBanner(), 1.5));
    case Shape::Bookmark:
        return polyline({{3.5, 1}, {12.5, 1}, {12.5, 15}, {8, 11.25}, {3.5, 15}}, true);
    case Shape::Folder:
        return roundedRect(1, 2, 7, 5, 1).united(roundedRect(1, 4, 15, 14, 1.5));
    case Shape::Envelope:
        return stroked(roundedRect(1.25, 3.25, 14.75, 12.75, 1.5), 1.5)
            .united(stroked(polyline({{1.75, 4}, {8, 9}, {14.25, 4}}), 1.5));
    case Shape::Bubble:
        return bubblePath();
    case Shape::BubbleOutline:
        return stroked(bubblePath(), 1.5);
    case Shape::TextBubble:
        return stroked(bubblePath(), 1.5).united(line({4.5, 5}, {11.5, 5}, 1.5)).united(line({4.5, 8}, {9.5, 8}, 1.5));
    case Shape::Bubbles: {
        const auto [back, front] = bubblePaths();
        // The back bubble is cut by the front plus a 3-wide stroke of it, which leaves a 1.5-unit
        // gap around the front bubble.
        return front.united(back.subtracted(front.united(stroked(front, 3))));
    }
    case Shape::BubblesOutline: {
        const auto [back, front] = bubblePaths();
        // The back outline is removed where it would run under the front bubble or within 0.75 of
        // its outline.
        return stroked(front, 1.5).united(stroked(back, 1.5).subtracted(front.united(stroked(front, 1.5))));
    }
    case Shape::People: {
        const auto [front, behind] = peoplePaths();
        // The same gap as Bubbles, 1.25 units here, separates the people behind from the one in
        // front.
        return front.united(behind.subtracted(front.united(stroked(front, 2.5))));
    }
    case Shape::PeopleOutline: {
        const auto [front, behind] = peoplePaths();
        // The stroke of 4 clears 2 units around the front figure, so the thinner outlines behind
        // stop well short of it.
        return stroked(front, 1.25).united(stroked(behind, 1.25).subtracted(front.united(stroked(front, 4))));
    }
    case Shape::MicOutline: {
        QPainterPath arc;
        // From the leftmost point, a positive 180-degree sweep passes through 270, Qt's downward
        // direction, so the arc cradles the capsule from below.
        arc.arcMoveTo(QRectF(2.75, 2.75, 10.5, 10), 180);
        arc.arcTo(QRectF(2.75, 2.75, 10.5, 10), 180, 180);
        return stroked(roundedRect(5.25, 0.75, 10.75, 10.25, 2.75), 1.5)
            .united(stroked(arc, 1.5))
            .united(line({8, 12.75}, {8, 15}, 1.5))
            .united(line({5, 15.25}, {11, 15.25}, 1.5));
    }
    case Shape::Lightbulb:
        return circle({8, 6}, 5.25)
            .united(polyline({{5.25, 9.5}, {10.75, 9.5}, {10.25, 12.25}, {5.75, 12.25}}, true))
            .united(roundedRect(6, 13, 10, 15.25, 1));
    case Shape::DocText:
        return stroked(polyline({{3, 0.75}, {9.5, 0.75}, {13, 4.25}, {13, 15.25}, {3, 15.25}}, true), 1.5)
            .united(stroked(polyline({{9.5, 0.75}, {9.5, 4.25}, {13, 4.25}}), 1.25))
            .united(line({5.5, 7.5}, {10.5, 7.5}, 1.25))
            .united(line({5.5, 10}, {10.5, 10}, 1.25))
            .united(line({5.5, 12.5}, {9, 12.5}, 1.25));
    case Shape::Book:
        return bookPages();
    case Shape::BookOutline:
        return stroked(bookPages(), 1.25);
    case Shape::OpenSquare: {
        QPainterPath corner;
        corner.addRect(7.5, 0, 9, 8.5);
        // The removed corner opens the square's top trailing corner; square.and.pencil places its
        // pencil there.
        return stroked(roundedRect(1.25, 3.25, 12.75, 14.75, 2), 1.5).subtracted(corner);
    }
    case Shape::Sliders:
        return line({1.25, 4.5}, {14.75, 4.5}, 1.5)
            .united(circle({10.5, 4.5}, 2.5))
            .united(line({1.25, 11.5}, {14.75, 11.5}, 1.5))
            .united(circle({5.5, 11.5}, 2.5));
    case Shape::InfoMark:
        // A dot over a rounded stem; the table only uses it cut out of a Disc.
        return circle({8, 4.5}, 1.4).united(roundedRect(6.9, 6.75, 9.1, 12.5, 1.1));
    case Shape::Missing: {
        QPainterPath hook;
        // The arc starts at 160 degrees and sweeps -250, clockwise over the top, ending at the
        // bottom of its circle (8, 8.5). The line then drops to 9.75, and a dot at y 12.25
        // finishes the question mark inside the frame.
        hook.arcMoveTo(QRectF(5.5, 3.5, 5, 5), 160);
        hook.arcTo(QRectF(5.5, 3.5, 5, 5), 160, -250);
        hook.lineTo(8, 9.75);
        return stroked(roundedRect(1.25, 1.25, 14.75, 14.75, 2.5), 1.5)
            .united(stroked(hook, 1.5))
            .united(circle({8, 12.25}, 1));
    }
    }
    // Reached only by a value outside the enumerators; the empty path draws nothing.
    return {};
}

// Letters fitted into the grid, keeping their proportions.
QPainterPath lettersPath(const QString& text)
{
    // Laid out at 100 pixels so the glyph outlines are detailed before being scaled down to the
    // grid.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(100);
    font.setBold(true);
    QPainterPath p;
    p.addText(0, 0, font, text);
    const QRectF bounds = p.boundingRect();
    // Empty text or text without glyphs gives empty bounds; returning here avoids dividing by a
    // zero width or height.
    if (bounds.isEmpty())
        return p;
    // Fits the longer side. For bounds of 150 x 70 the scale is min(16/150, 16/70) ≈ 0.107, so the
    // text is 16 wide and about 7.5 tall, centred on (8, 8).
    const qreal scale = std::min(kGrid / bounds.width(), kGrid / bounds.height());
    QTransform t;
    t.translate(kGrid / 2, kGrid / 2);
    t.scale(scale, scale);
    t.translate(-bounds.center().x(), -bounds.center().y());
    return t.map(p);
}

// --- Rendering --------------------------------------------------------------

QSvgRenderer* iconRenderer(const QString& file)
{
    // Lives as long as the process, with the renderers: never destroyed, so
    // nothing is left that no table holds when the process ends.
    static auto& renderers = *new QHash<QString, QSvgRenderer*>;
    // One renderer per file for the whole process. A file that fails to load is stored too, so the
    // warning appears once and later calls reuse the invalid renderer.
    auto it = renderers.find(file);
    if (it == renderers.end()) {
        auto* renderer = new QSvgRenderer(QStringLiteral(":/symbols/%1.svg").arg(file));
        if (!renderer->isValid())
            qCWarning(lcSymbols) << "Embedded symbol icon" << file << "cannot be read";
        it = renderers.insert(file, renderer);
    }
    return *it;
}

// Scales the alpha so that the strongest pixel is fully opaque.
void makeOpaque(QImage& image)
{
    // The first pass finds the strongest alpha, and the second scales every alpha by
    // 255/strongest. With a strongest alpha of 102, a pixel of 51 becomes 127.
    int strongest = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            strongest = std::max(strongest, qAlpha(line[x]));
    }
    // A fully transparent image has nothing to scale, and one already reaching 255 would not
    // change.
    if (strongest == 0 || strongest == 255)
        return;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int a = std::min(255, qAlpha(line[x]) * 255 / strongest);
            // Colour is dropped here because renderSymbol replaces it later; only the alpha
            // matters.
            line[x] = qRgba(0, 0, 0, a);  // premultiplied black
        }
    }
}

QImage renderLayer(const Layer& layer, int side)
{
    // Each layer gets its own transparent image at the final pixel size, so its antialiased edges
    // are composited as a whole.
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Read bottom up: move the grid's centre to the origin, scale the grid to the box's size,
    // rotate, move to the box's centre, and scale grid units to pixels. With box (4, 4, 8, 8) and
    // side 32, grid point (0, 0) lands on pixel (8, 8).
    p.scale(side / kGrid, side / kGrid);
    p.translate(layer.box.center());
    p.rotate(layer.rotation);
    p.scale(layer.box.width() / kGrid, layer.box.height() / kGrid);
    p.translate(-kGrid / 2, -kGrid / 2);
    switch (layer.kind) {
    case Layer::Kind::Icon:
        // The icon fills the whole grid square before the transform places it in the box.
        iconRenderer(layer.source)->render(&p, QRectF(0, 0, kGrid, kGrid));
        break;
    case Layer::Kind::Shape:
        p.fillPath(shapePath(layer.shape), Qt::black);
        break;
    case Layer::Kind::Letters:
        p.fillPath(lettersPath(layer.source), Qt::black);
        break;
    }
    // The painter is ended before makeOpaque rewrites the scanlines directly.
    p.end();
    if (layer.opaque)
        makeOpaque(image);
    return image;
}

// Unknown names fall back to the placeholder recipe; each distinct unknown name is warned about
// only on its first lookup.
const Recipe& recipeFor(const QString& name)
{
    const auto& symbols = table();
    const auto it = symbols.constFind(name);
    if (it != symbols.constEnd())
        return *it;
    // Holds every distinct unknown name seen, for the life of the process.
    static QSet<QString> reported;
    if (!reported.contains(name)) {
        reported.insert(name);
        qCWarning(lcSymbols) << "Unknown symbol" << name << "- drawn as a placeholder";
    }
    return missingRecipe();
}

QImage renderSymbol(const QString& name, int side, const QColor& color)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // Layers composite in recipe order; a cut layer can only erase layers listed before it.
    for (const Layer& layer : recipeFor(name)) {
        // DestinationOut removes as much of the accumulated alpha as the layer covers, which
        // punches marks out of discs and badges.
        p.setCompositionMode(layer.cut ? QPainter::CompositionMode_DestinationOut
                                       : QPainter::CompositionMode_SourceOver);
        p.drawImage(0, 0, renderLayer(layer, side));
    }
    // The shape is the alpha of what was drawn; the colour replaces its own.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // SourceIn keeps the drawn alpha and takes the colour's RGB; the colour's own alpha multiplies
    // in, which is how a faded colour fades the symbol.
    p.fillRect(image.rect(), color);
    return image;
}

// Rendered symbols, by name, side and colour; each costs its bytes.
QImage cachedSymbol(const QString& name, int side, const QColor& color)
{
    // The cost is in bytes, so the limit is 8 MiB; one 64-pixel symbol costs 64 × 64 × 4 = 16384.
    static QCache<QString, QImage> cache(8 * 1024 * 1024);
    // Colour in hex rgba64, so colours that differ only in alpha, such as a disabled fade, get
    // separate entries.
    const QString key = QStringLiteral("%1|%2|%3").arg(name).arg(side).arg(color.rgba64(), 0, 16);
    // The cache owns the stored image; it is copied out at once because a later insert may evict
    // it.
    if (const QImage* hit = cache.object(key))
        return *hit;
    QImage image = renderSymbol(name, side, color);
    const auto cost = static_cast<qsizetype>(image.sizeInBytes());
    // The cache takes ownership of the copy. An image costing more than the whole limit is not
    // kept, but the local one is still returned.
    cache.insert(key, new QImage(image), cost);
    return image;
}

// Only Disabled changes the colour: its alpha is multiplied by 0.4, so opaque becomes 0.4. Normal,
// Active and Selected keep it.
QColor modeColor(const QColor& color, QIcon::Mode mode)
{
    if (mode != QIcon::Disabled)
        return color;
    QColor faded = color;
    faded.setAlphaF(color.alphaF() * 0.4f);
    return faded;
}

// Paints the symbol in its colour; the disabled mode fades it.
class SymbolIconEngine final : public QIconEngine {
public:
    // The icon state is ignored in every method: on and off draw alike.
    SymbolIconEngine(QString name, QColor color) : name_(std::move(name)), color_(color) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        SymbolIcons::paint(*painter, rect, name_, modeColor(color_, mode));
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        // Without a scale, the requested size is taken as device pixels at ratio 1.
        return scaledPixmap(size, mode, state, 1.0);
    }
    // `size` is in device pixels here, as QIcon asks for them.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        // A non-square size gets the symbol as a centred square of the shorter side on a
        // transparent canvas.
        QPixmap pixmap = QPixmap::fromImage(SymbolIcons::image(name_, size, modeColor(color_, mode)));
        pixmap.setDevicePixelRatio(scale);
        return pixmap;
    }
    // The requested size is always returned as the actual size, because every size is drawn fresh.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    // The clone copies only the name and colour.
    QIconEngine* clone() const override { return new SymbolIconEngine(name_, color_); }
    QString key() const override { return QStringLiteral("ondral-symbol"); }
    QString iconName() override { return name_; }
    // Never null, even for an unknown name, since the placeholder is drawn instead.
    bool isNull() override { return false; }

private:
    QString name_;
    QColor color_;
};

}  // namespace

bool SymbolIcons::has(const QString& name)
{
    // Only table names count; a name that would draw as the placeholder returns false.
    return table().contains(name);
}

QStringList SymbolIcons::names()
{
    QStringList all = table().keys();
    all.sort();
    return all;
}

QIcon SymbolIcons::icon(const QString& name, const QColor& color)
{
    recipeFor(name);  // reports an unknown name when the icon is made, not first drawn
    return QIcon(new SymbolIconEngine(name, color));
}

QPixmap SymbolIcons::pixmap(const QString& name, const QSize& size, const QColor& color, qreal devicePixelRatio)
{
    // A ratio of zero or below is treated as 1.
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    // The logical size is scaled to device pixels before rendering; 16 × 16 at ratio 2 renders 32
    // × 32 and is marked with ratio 2.
    QPixmap pixmap = QPixmap::fromImage(image(name, (QSizeF(size) * ratio).toSize(), color));
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

QImage SymbolIcons::image(const QString& name, const QSize& pixelSize, const QColor& color)
{
    // Negative sizes are clamped to zero. A 40 × 24 request gives side 24, drawn 8 pixels in from
    // the left.
    QImage canvas(pixelSize.expandedTo(QSize(0, 0)), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    const int side = std::min(canvas.width(), canvas.height());
    if (side <= 0)
        return canvas;
    QPainter p(&canvas);
    p.drawImage((canvas.width() - side) / 2, (canvas.height() - side) / 2, cachedSymbol(name, side, color));
    return canvas;
}

void SymbolIcons::paint(QPainter& painter, const QRectF& rect, const QString& name, const QColor& color)
{
    const qreal side = std::min(rect.width(), rect.height());
    // Written as a negated comparison so a NaN width or height also returns.
    if (!(side > 0))
        return;
    // Device pixels per logical pixel: the device's ratio and the painter's own scale.
    const qreal ratio = painter.device()->devicePixelRatioF() * std::sqrt(std::abs(painter.transform().determinant()));
    // Rounded up and at least one pixel; a 10.2-unit side at ratio 1 renders 11 pixels, which
    // drawImage then fits into the target.
    const int pixels = std::max(1, static_cast<int>(std::ceil(side * ratio)));
    // A square of the shorter side, centred in `rect`.
    const QRectF target(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    // Saving and restoring keeps the smoothing hint from leaking into the caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, cachedSymbol(name, pixels, color));
    painter.restore();
}

}  // namespace ondral::platform
