#pragma once

#include "dictation/CustomPreset.h"
#include "dictation/TranscriptionPreset.h"

#include <QWidget>

#include <optional>

namespace ondral {

// What the preset-change toast shows: the symbol and name of the active preset
// (a custom preset's own, when one is selected) and the grammar check mark.
struct PresetToastContent {
    QString symbol;
    QString name;
    bool showsGrammarCheck = false;

    friend bool operator==(const PresetToastContent&, const PresetToastContent&) = default;
};

PresetToastContent presetToastContent(std::optional<TranscriptionPreset> preset,
                                      const std::optional<CustomPreset>& customPreset, bool grammarEnabled);

// The small rounded card that names the preset now active. It only shows the
// values it is given. Its size hint leaves room for its shadow.
class PresetChangeToast : public QWidget {
    Q_OBJECT
public:
    PresetChangeToast(std::optional<TranscriptionPreset> preset, const std::optional<CustomPreset>& customPreset,
                      bool grammarEnabled, QWidget* parent = nullptr);

    const PresetToastContent& content() const { return content_; }
    // The card's rectangle inside the widget.
    QRectF cardRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QSizeF cardSize() const;
    QString elidedName() const;
    void declareShape();

    PresetToastContent content_;
};

}  // namespace ondral
