#pragma once

#include "overlay/HUDTranscriptionModel.h"

#include <QStringList>
#include <QWidget>

namespace SettingsKitUI {
class AnimatedValue;
}

namespace ondral {

class LiveRecordingWaveform;
class RecordingTimeView;
class SymbolButton;

// The overlay of the heads-up style: a dark 280 x 70 card with the front
// application's icon and name and the recording clock above the live
// waveform, or the failure's description in its place. Under the pointer
// the card dims and offers cancel and stop. It fills its panel; the card
// sits at the bottom centre with room for its shadow below.
class HUDTranscriptionView : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize kCardSize{280, 70};
    static constexpr qreal kCornerRadius = 22;

    explicit HUDTranscriptionView(const OverlayEnvironment& environment, QWidget* parent = nullptr);
    ~HUDTranscriptionView() override;

    HUDTranscriptionModel& model() { return model_; }
    QRect cardRect() const;
    // How far the hover controls have faded in (0 to 1).
    qreal hoverOpacity() const;

    LiveRecordingWaveform* waveform() const { return waveform_; }
    RecordingTimeView* timeView() const { return time_; }
    SymbolButton* cancelButton() const { return cancel_; }
    SymbolButton* stopButton() const { return stop_; }
    // The failure's text as the card shows it, line by line (the last one
    // elided when the text goes on); none without a failure.
    QStringList errorLines() const;

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    class Card;
    class HoverLayer;

    void sync();
    void layoutCard();
    void declareShape();

    HUDTranscriptionModel model_;
    Card* card_;
    RecordingTimeView* time_;
    LiveRecordingWaveform* waveform_;
    HoverLayer* hoverLayer_;
    SymbolButton* cancel_;
    SymbolButton* stop_;
    SettingsKitUI::AnimatedValue* hover_;
};

}  // namespace ondral
