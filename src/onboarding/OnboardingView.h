#pragma once

#include "onboarding/OnboardingStep.h"

#include "HotkeyKit/ConsoleOutput.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QScrollArea;

namespace ondral {

class OnboardingViewModel;
class PresetManager;
class StyledButton;

namespace onboarding {
class Fade;
}

namespace platform {
class FloatingPanels;
class NotificationCenter;
class Scheduler;
class SharedApplication;
class SystemSettings;
}  // namespace platform

// What the flow's steps use besides the view model.
struct OnboardingServices {
    platform::SystemSettings& systemSettings;
    platform::Scheduler& scheduler;
    platform::SharedApplication& application;
    platform::NotificationCenter& notifications;
    // The presets step's choice becomes its selection.
    PresetManager& presets;
    // Whether the window may be clear around the flow's rounded card.
    const platform::FloatingPanels& desktop;
    // Whether a system tray is there for Ondral's icon now.
    std::function<bool()> hasSystemTray;
    HotkeyKit::LineWriter writeLine = HotkeyKit::writeToStandardOutput;
};

// The flow's root view: the current step's view above a bar with Back (not
// on the first step) and Continue (enabled while the model says the user
// may go on). The last step brings its own button, so the bar is gone there.
// Each step's view is built when the step comes on screen, so its entrance
// plays again. Shown for a finished flow, it starts over at the first step;
// when the flow becomes finished it asks to be dismissed. Where it is too
// small for a step, the step scrolls and the bar stays.
class OnboardingView : public QWidget {
    Q_OBJECT
public:
    OnboardingView(OnboardingViewModel& model, OnboardingServices services, QWidget* parent = nullptr);

    OnboardingViewModel& model() const { return model_; }
    // The view of the current step.
    QWidget* stepView() const { return step_; }
    QWidget* buttonBar() const { return bar_; }
    StyledButton* backButton() const { return back_; }
    StyledButton* continueButton() const { return continue_; }
    // Continue's opacity: 1 while the user may go on, else 0.6.
    qreal continueOpacity() const;

    // The radius of the card's corners.
    static constexpr qreal kCornerRadius = 20;
    // Whether the view is drawn as a card: rounded corners, clear outside
    // them, and a fine border. Off, it fills its rectangle.
    bool isCard() const { return card_; }
    void setCard(bool card);

signals:
    // The flow is finished: whoever shows the view closes it.
    void dismissRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void showStep(OnboardingStep step);
    QWidget* buildStep(OnboardingStep step);
    void updateButtons(bool animated);

    OnboardingViewModel& model_;
    OnboardingServices services_;
    QScrollArea* stepScroll_ = nullptr;
    QWidget* stepArea_ = nullptr;
    QPointer<QWidget> step_;
    QWidget* bar_ = nullptr;
    StyledButton* back_ = nullptr;
    StyledButton* continue_ = nullptr;
    onboarding::Fade* continueFade_ = nullptr;
    bool appeared_ = false;
    bool card_ = false;
};

// The window of the flow, whose view is 700 by 600 (less on a screen that
// cannot hold it): one at a time, a new view each time it opens, in the
// middle of the screen under the pointer, closed when the flow is finished
// or with Escape. Where a compositor runs the window has no title bar: the
// view is a card with its shadows on a clear window, and dragging the card
// moves it. Elsewhere it is a plain window of the view's size.
class OnboardingWindow : public QObject {
    Q_OBJECT
public:
    static constexpr QSize kSize{700, 600};

    OnboardingWindow(OnboardingViewModel& model, OnboardingServices services, QObject* parent = nullptr);
    ~OnboardingWindow() override;

    // Opens the window in front, or raises it when it is open.
    void present();
    // The open window, or null.
    QWidget* window() const { return window_; }
    OnboardingView* view() const;

private:
    OnboardingViewModel& model_;
    OnboardingServices services_;
    QPointer<QWidget> window_;
};

}  // namespace ondral
