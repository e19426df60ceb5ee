#pragma once

#include "overlay/CompactTranscriptionView.h"
#include "overlay/PillTranscriptionModel.h"

#include <QPointer>
#include <QWidget>

namespace SettingsKitUI {
class AnimatedValue;
}

namespace ondral {


// The overlay of the compact style, in a 340 x 84 area: a small dark pill
// with a microphone at rest; under the pointer it grows into a pill that
// reads "Start Recording" and starts a dictation when clicked; while a
// recording runs, a new compact view takes its place.
class PillTranscriptionView : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize kAreaSize{340, 84};
    static constexpr QSizeF kCollapsedSize{80, 24};
    static inline const QString kStartText = QStringLiteral("Start Recording");

    explicit PillTranscriptionView(const OverlayEnvironment& environment, QWidget* parent = nullptr);
    ~PillTranscriptionView() override;

    PillTranscriptionModel& model() { return model_; }
    // The compact view while a recording runs.
    CompactTranscriptionView* compactView() const { return compact_; }
    // Where the pill is drawn now (none while the compact view shows).
    QRectF pillRect() const;
    // 0 collapsed, 1 expanded, in between while it moves.
    qreal expansion() const;

    QSize sizeHint() const override { return kAreaSize; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void sync();
    void declareShape();
    QSizeF expandedSize() const;
    bool isOnPill(const QPointF& position) const;

    OverlayEnvironment environment_;
    PillTranscriptionModel model_;
    QPointer<CompactTranscriptionView> compact_;
    SettingsKitUI::AnimatedValue* expansion_;
    bool pressedOnPill_ = false;
};

}  // namespace ondral
