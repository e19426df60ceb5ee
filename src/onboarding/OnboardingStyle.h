#pragma once

#include "SettingsKitUI/Motion.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QLinearGradient>
#include <QPalette>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>

class QGraphicsOpacityEffect;
class QLabel;
class QPainter;

// What the onboarding's views share: their few own colours, text labels,
// symbols filled with a colour or a gradient, and fades.
namespace ondral::onboarding {

// The flow's dark surface, sRGB (0.06, 0.07, 0.09).
QColor surfaceColor(qreal alpha = 1.0);
// The blue of the pending permission symbols, sRGB (0, 0.478, 1.0).
QColor brandBlue();
QColor whiteAt(qreal alpha);
// The faintest text of the flow (its footnotes and tips): fainter than the
// hints' white at 0.5, and still readable (4.5:1) on the flow's surface.
QColor footnoteColor();
// The light blue of the benefit symbols, from the top-leading to the
// bottom-trailing corner of `rect`.
QLinearGradient benefitGradient(const QRectF& rect);
// A palette for the standard widgets on the dark surface: white text, a
// faint field, the blue accent.
QPalette darkPalette();

// A plain-text label in `font` and `color`, centred unless told otherwise.
QLabel* makeLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent,
                  const char* objectName, Qt::Alignment alignment = Qt::AlignHCenter, bool wordWrap = false);

// Gives a word-wrapped label `width` and the height its lines take there.
void wrapWithin(QLabel& label, int width);
// The same for a label that shows one of `texts` at a time: the height of the
// tallest, so changing among them moves nothing around the label.
void wrapWithinTallest(QLabel& label, const QStringList& texts, int width);

// Paints the symbol `name` into `rect` (a square of its shorter side,
// centred) filled with `brush`: a colour or a gradient over `rect`.
void paintSymbol(QPainter& painter, const QRectF& rect, const QString& name, const QBrush& brush);

// A rounded panel behind its children: a fill and a line inside its edge
// (none when the line's width is 0).
class Panel : public QWidget {
    Q_OBJECT
public:
    Panel(qreal radius, QColor fill, QColor border, qreal borderWidth, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal radius_;
    QColor fill_;
    QColor border_;
    qreal borderWidth_;
};

// A symbol as a widget of a fixed size, filled with a colour, or with the
// benefit gradient when none is given.
class SymbolView : public QWidget {
    Q_OBJECT
public:
    SymbolView(const QString& name, int size, QWidget* parent = nullptr);

    const QString& symbol() const { return name_; }
    void setSymbol(const QString& name);
    // Nothing: the benefit gradient.
    void setColor(std::optional<QColor> color);
    std::optional<QColor> color() const { return color_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name_;
    std::optional<QColor> color_;
};

// The opacity of a widget (and its children) as an animated value; while it
// is fully opaque the widget is drawn as usual, without an offscreen pass.
class Fade : public QObject {
    Q_OBJECT
public:
    Fade(QWidget* widget, qreal initial);

    qreal value() const;
    SettingsKitUI::AnimatedValue& animated() const { return *value_; }
    void moveTo(qreal target, const SettingsKitUI::Motion& motion) const;

private:
    void apply();

    QWidget* widget_;
    QGraphicsOpacityEffect* effect_;
    SettingsKitUI::AnimatedValue* value_;
};

// Moves `value` to `target` with `motion` after `delaySeconds`; at once
// while animations are switched off. The wait ends with the value's owner.
void animateAfter(SettingsKitUI::AnimatedValue& value, qreal target, const SettingsKitUI::Motion& motion,
                  double delaySeconds);

}  // namespace ondral::onboarding
