#pragma once

#include <QColor>
#include <QWidget>

#include <array>
#include <functional>

namespace SettingsKitUI {
class AnimatedValue;
}

namespace ondral {

class StyledButton;

namespace onboarding {
class Fade;
}

// The last step: a green seal that turns once in a glow, a ring of twelve
// coloured dots that pop in one after another, "You're All Set!", and the
// "Get Started" button that finishes the flow (`finish`). The celebration
// plays each time the step is shown.
class CompletionStepView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDotCount = 12;
    static constexpr qreal kRingRadius = 80;

    CompletionStepView(std::function<void()> finish, QWidget* parent = nullptr);

    StyledButton* getStartedButton() const { return getStarted_; }
    qreal textOpacity() const;
    // Where dot `i` sits, from the celebration's centre: every 30 degrees
    // clockwise on screen, starting to the right.
    static QPointF dotOffset(int i);
    // A dot's gradient: red and green drawn from [0.4, 1] and blue 1 at the
    // top-leading end, red and green from [0.2, 0.8] and blue 0.9 at the other.
    struct DotColors {
        QColor from;
        QColor to;
    };
    static DotColors randomDotColors();

protected:
    void showEvent(QShowEvent* event) override;

private:
    class Celebration;

    Celebration* celebration_;
    onboarding::Fade* textFade_;
    StyledButton* getStarted_;
    bool entered_ = false;
};

}  // namespace ondral
