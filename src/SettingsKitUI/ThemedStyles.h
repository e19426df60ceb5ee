#pragma once

#include "SettingsKitUI/SettingsControl.h"


#include <functional>

class QAbstractScrollArea;
class QComboBox;
class QLineEdit;
class QScrollArea;
class QSlider;

namespace SettingsKitUI {

class AnimatedValue;

// A button in the colours of the theme: a rounded fill and a border inside
// its edge around the caller's label, shrinking to 0.95 while pressed. It
// adds no padding, font or text colour of its own: the label decides its
// size and look (by default the button's text in its font and palette).
class ThemedButton : public PaintedButton {
    Q_OBJECT
public:
    enum class Style { primary, secondary, preset };
    // Draws the label into `rect` (the label's own size, centred).
    using LabelPainter = std::function<void(QPainter& painter, const QRectF& rect, const SettingsTheme& theme)>;

    explicit ThemedButton(Style style, QWidget* parent = nullptr);

    Style style() const { return style_; }
    void setLabel(const QSize& size, LabelPainter painter);
    // The scale drawn now: 1 at rest, 0.95 once pressed.
    qreal scale() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Style style_;
    QSize labelSize_;
    LabelPainter label_;
    AnimatedValue* press_;
};

// The size of one line of `text` in the theme's body font, padded by two
// thirds of the theme's padding across and a third down: the snug boxes of
// the shortcut rows and of the theme actions.
QSize snugTextSize(const SettingsTheme& theme, const QString& text);

// A line edit in the theme: plain, in the primary text colour, inset by the
// theme's padding on every side on a rounded primary-background fill with a
// border inside its edge.
class ThemedTextField : public SettingsControl {
    Q_OBJECT
public:
    explicit ThemedTextField(QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return field_; }
    // The inner space as multiples of the theme's padding (1 and 1 unless set).
    void setPaddingScale(qreal horizontal, qreal vertical);

protected:
    void environmentChanged() override;
    void paintEvent(QPaintEvent* event) override;

private:
    QLineEdit* field_;
    qreal horizontalScale_ = 1;
    qreal verticalScale_ = 1;
};

// A combo box shown as a menu in the theme's secondary text colour.
void applyThemedPickerStyle(QComboBox& comboBox);
// A slider in the theme's accent colour.
void applyThemedSliderStyle(QSlider& slider);
// Thin scroll bars without arrows for the area: a rounded handle in the
// theme's primary text colour, faint at rest and stronger under the pointer
// and while dragged, over no track of its own.
void applyThemedScrollBarStyle(QAbstractScrollArea& area);
// A scroll area named `objectName` that scrolls `content` up and down at the
// area's width, with the themed scroll bars and no frame or background of its
// own: what lies behind it shows through.
QScrollArea* themedScrollArea(QWidget* content, const QString& objectName, QWidget* parent = nullptr);

}  // namespace SettingsKitUI
