#pragma once

#include <QColor>
#include <QWidget>

#include <array>
#include <functional>

class QLabel;

namespace SettingsKitUI {
class AnimatedValue;
}

namespace ondral {

class StyledButton;

namespace onboarding {
class Fade;
}

// The last step: a green seal that turns once in a glow, a ring of twelve
// coloured dots that pop in one after another, "You're All Set!", how to
// start a dictation and where Ondral stays, and the "Get Started" button that
// finishes the flow (`finish`). The celebration plays each time the step is
// shown.
class CompletionStepView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDotCount = 12;
    static constexpr qreal kRingRadius = 80;

    // What the step tells the user about the running application.
    struct Whereabouts {
        // The recording toggle as the keyboard names it ("Shift+Super+R");
        // empty when no shortcut starts a dictation.
        QString toggleKeys;
        // Whether a system tray holds Ondral's icon.
        bool trayIcon = true;
        // Why global shortcuts are unavailable here; empty while they are available.
        QString shortcutsMissing = {};
    };

    CompletionStepView(const Whereabouts& whereabouts, std::function<void()> finish, QWidget* parent = nullptr);

    static QString toggleSentence(const QString& toggleKeys, const QString& shortcutsMissing = {});
    static QString homeSentence(bool trayIcon);

    StyledButton* getStartedButton() const { return getStarted_; }
    QLabel* toggleLabel() const { return toggle_; }
    QLabel* homeLabel() const { return home_; }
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
    QLabel* toggle_;
    QLabel* home_;
    StyledButton* getStarted_;
    bool entered_ = false;
};

}  // namespace ondral
