#pragma once

#include <QAbstractButton>
#include <QColor>

#include <optional>

class QVariantAnimation;

namespace ondral {

// The application's button look: a small rounded translucent white button that
// brightens and shrinks a little while pressed, in two strengths.
struct CustomButtonStyle {
    enum class Style { Primary, Secondary };

    static constexpr qreal kPressedScale = 0.95;
    static constexpr int kPressDurationMs = 100;
    static constexpr int kPaddingH = 12;
    static constexpr int kPaddingV = 8;
    static constexpr qreal kRadius = 8;
    static constexpr qreal kBorderWidth = 0.5;

    Style style = Style::Primary;

    QColor fill(bool pressed) const;
    // The fill and scale `pressedProgress` (0 at rest, 1 pressed) of the way into a press.
    QColor fillAt(qreal pressedProgress) const;
    static qreal scaleAt(qreal pressedProgress);

    friend bool operator==(const CustomButtonStyle&, const CustomButtonStyle&) = default;
};

// The look of destructive actions: the same shape as CustomButtonStyle, with
// a red label on a faint red fill that strengthens while pressed.
struct DestructiveButtonStyle {
    static QColor fill(bool pressed);
    static QColor fillAt(qreal pressedProgress);
    static QColor border();
    static QColor label();

    friend bool operator==(const DestructiveButtonStyle&, const DestructiveButtonStyle&) = default;
};

// A push button drawn in CustomButtonStyle (or DestructiveButtonStyle). Its label defaults to the 12-pixel
// medium system font in white at 0.9; a font or label colour set on the button
// is kept. Space, Enter and Return press it.
class StyledButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit StyledButton(const QString& text, CustomButtonStyle style = {}, QWidget* parent = nullptr);
    // A destructive button: its label defaults to the style's red.
    StyledButton(const QString& text, DestructiveButtonStyle style, QWidget* parent = nullptr);

    CustomButtonStyle buttonStyle() const { return style_; }
    bool isDestructive() const { return destructive_; }
    void setButtonStyle(CustomButtonStyle style);
    // The label's colour; nothing means the style's default.
    void setLabelColor(std::optional<QColor> color);
    // Whether the icon follows the text ("Continue →") instead of leading it.
    void setIconTrailing(bool trailing);
    bool isIconTrailing() const { return iconTrailing_; }

    // How far into a press the look is (0 at rest, 1 pressed), eased over 0.1 s.
    qreal pressedProgress() const { return progress_; }
    // Draws the button at `scale` of its size about its centre; its place in
    // the layout keeps the full size. 1 unless set.
    void setDisplayScale(qreal scale);
    qreal displayScale() const { return displayScale_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void animatePress(bool down);

    CustomButtonStyle style_;
    bool destructive_ = false;
    std::optional<QColor> labelColor_;
    bool iconTrailing_ = false;
    qreal progress_ = 0;
    qreal displayScale_ = 1;
    QVariantAnimation* press_ = nullptr;
};

}  // namespace ondral
