#pragma once

#include <QAbstractButton>
#include <QColor>

namespace ondral {

// A small round button that shows one symbol, without other chrome: the
// overlay's cancel, stop and retry controls. Its hit area is the circle. It
// takes no keyboard focus: the overlay's panels never have it.
class SymbolButton : public QAbstractButton {
    Q_OBJECT
public:
    struct Look {
        qreal diameter = 24;
        qreal symbolSize = 11;
        QColor symbolColor;
        QColor fill = Qt::transparent;
        QColor outline = Qt::transparent;
        qreal outlineWidth = 0;
        // The opacity of the whole button while it is disabled.
        qreal disabledOpacity = 1;
    };

    SymbolButton(const QString& symbol, const Look& look, QWidget* parent = nullptr);

    QString symbol() const { return symbol_; }
    const Look& look() const { return look_; }
    // Fades the whole button with the layer it lies on (1 by default).
    void setLayerOpacity(qreal opacity);
    // The opacity it is drawn with now.
    qreal drawnOpacity() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool hitButton(const QPoint& position) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    Look look_;
    qreal layerOpacity_ = 1;
};

// The compact overlay's round control: the symbol at 10 pixels in white at
// 0.8 on a 20-pixel disc of white at 0.1; drawn at 0.4 while disabled.
class CompactControlButton : public SymbolButton {
    Q_OBJECT
public:
    CompactControlButton(const QString& systemImage, bool isDisabled, QWidget* parent = nullptr);
};

}  // namespace ondral
