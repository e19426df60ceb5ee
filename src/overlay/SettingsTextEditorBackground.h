#pragma once

#include <QWidget>

class QAbstractScrollArea;

namespace ondral {

// The frame of a multi-line text editor on a settings page (the feedback
// form, the presets editor): the editor's text in the 13-pixel system font in
// white, inset 10 left and right and 8 top and bottom, on a rounded
// rectangle (radius 8) of white at 0.1 with a 1-pixel line of white at 0.08
// inside its edge. The editor's own frame and background are hidden.
class SettingsTextEditorBackground : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPaddingH = 10;
    static constexpr int kPaddingV = 8;
    static constexpr qreal kRadius = 8;
    static constexpr qreal kBorderWidth = 1;
    static constexpr int kFontPixelSize = 13;

    // Takes `editor` in and styles it.
    explicit SettingsTextEditorBackground(QAbstractScrollArea* editor, QWidget* parent = nullptr);

    QAbstractScrollArea* editor() const { return editor_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QAbstractScrollArea* editor_;
};

}  // namespace ondral
