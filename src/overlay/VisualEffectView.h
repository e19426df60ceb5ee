#pragma once

#include <QWidget>

class QPainter;
class QPainterPath;

namespace ondral {

// X11 offers no portable blur of what lies behind a window, so the material
// is drawn as a translucent tint: what the blur would leave of a dark HUD
// surface. Each user sets the layer opacity itself.
enum class VisualEffectMaterial { HudWindow };
enum class VisualEffectBlendingMode { BehindWindow, WithinWindow };

namespace overlay {
// Fills `shape` with `material` at `layerOpacity` (0...1).
void paintVisualEffect(QPainter& painter, const QPainterPath& shape, VisualEffectMaterial material,
                       VisualEffectBlendingMode blendingMode, qreal layerOpacity);
}  // namespace overlay

// A layer that fills its whole rectangle with a material; it takes no input.
class VisualEffectView : public QWidget {
    Q_OBJECT
public:
    VisualEffectView(VisualEffectMaterial material, VisualEffectBlendingMode blendingMode, QWidget* parent = nullptr);

    VisualEffectMaterial material() const { return material_; }
    VisualEffectBlendingMode blendingMode() const { return blendingMode_; }
    qreal layerOpacity() const { return layerOpacity_; }

    void setMaterial(VisualEffectMaterial material);
    void setBlendingMode(VisualEffectBlendingMode blendingMode);
    void setLayerOpacity(qreal opacity);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    VisualEffectMaterial material_;
    VisualEffectBlendingMode blendingMode_;
    qreal layerOpacity_ = 1.0;
};

}  // namespace ondral
