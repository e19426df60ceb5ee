#pragma once

#include "dictation/TranscriptionPreset.h"

#include <QAbstractButton>
#include <QWidget>

#include <vector>

class QLabel;

namespace ondral {

class PresetsStepModel;

namespace onboarding {
class SymbolView;
}

// A preset's card: its symbol on a disc (brighter, and ringed, while
// selected) over its title; the card lightens under the pointer. A click,
// or Space or Return with the focus, chooses it.
class PresetButton : public QAbstractButton {
    Q_OBJECT
public:
    PresetButton(TranscriptionPreset preset, QWidget* parent = nullptr);

    TranscriptionPreset preset() const { return preset_; }
    bool isSelected() const { return selected_; }
    bool isHovered() const { return hovered_; }
    void setSelected(bool selected);
    void setHovered(bool hovered);

    QSize sizeHint() const override;

signals:
    void hoverChanged(bool hovered);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TranscriptionPreset preset_;
    bool selected_ = false;
    bool hovered_ = false;
};

// The presets step: the four built-in presets as cards and, below them, what
// the active preset does, with the example sentence after it (none for a
// custom preset, which no card stands for). Choosing a card makes its preset
// the application's.
class PresetsStepView : public QWidget {
    Q_OBJECT
public:
    explicit PresetsStepView(PresetsStepModel& model, QWidget* parent = nullptr);

    const std::vector<PresetButton*>& cards() const { return cards_; }
    QLabel* detailTitle() const { return detailTitle_; }
    QLabel* detailDescription() const { return detailDescription_; }
    QLabel* example() const { return example_; }
    QWidget* exampleBlock() const { return exampleBlock_; }
    QWidget* cloudBadge() const { return cloudBadge_; }

private:
    void refresh();

    PresetsStepModel& model_;
    std::vector<PresetButton*> cards_;
    onboarding::SymbolView* detailSymbol_;
    QLabel* detailTitle_;
    QLabel* detailDescription_;
    QLabel* example_;
    QWidget* exampleBlock_;  // "Example:" over the example
    QWidget* cloudBadge_;
};

}  // namespace ondral
