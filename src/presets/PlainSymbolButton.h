#pragma once

#include "SettingsKitUI/SettingsControl.h"

namespace ondral {

// A plain button that is only a symbol (a close cross, a pencil), centred in
// a fixed frame, in the desktop's subdued text colour unless told otherwise.
// It can be drawn faded; at opacity 0 it keeps its place but takes no clicks.
class PlainSymbolButton : public SettingsKitUI::PaintedButton {
    Q_OBJECT
public:
    PlainSymbolButton(const QString& symbol, int symbolSize, const QSize& frame, const QString& accessibleName,
                 QWidget* parent = nullptr);

    QString symbol() const { return symbol_; }
    void setSymbolColor(const SettingsKitUI::ThemeColor& color);
    qreal opacity() const { return opacity_; }
    void setOpacity(qreal opacity);

    QSize sizeHint() const override { return frame_; }
    QSize minimumSizeHint() const override { return frame_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    int symbolSize_;
    QSize frame_;
    SettingsKitUI::ThemeColor color_;
    qreal opacity_ = 1;
};

}  // namespace ondral
