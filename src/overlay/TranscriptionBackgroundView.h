#pragma once

#include <QWidget>

class QPainter;
class QPainterPath;

namespace ondral {

namespace overlay {
// The overlay's dark, faintly frosted fill: sRGB (0.06, 0.07, 0.09) under the
// HUD material at 0.15, over `shape`.
void paintTranscriptionBackground(QPainter& painter, const QPainterPath& shape);
}  // namespace overlay

// The dark background of the overlay views; it fills its whole rectangle.
class TranscriptionBackgroundView : public QWidget {
    Q_OBJECT
public:
    explicit TranscriptionBackgroundView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace ondral
