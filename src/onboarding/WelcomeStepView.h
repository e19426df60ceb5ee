#pragma once

#include <QString>
#include <QWidget>

namespace SettingsKitUI {
class AnimatedValue;
}

namespace ondral {

namespace onboarding {
class Fade;
}

// One benefit the welcome step lists.
struct WelcomeBenefit {
    QString symbol;
    QString title;
    QString description;
};
const std::vector<WelcomeBenefit>& welcomeBenefits();

// The first step: the application's mark, its name and promise, and three
// benefits. Its parts come in as it is shown: the mark settles from 90 % on
// a spring, the texts fade in after 0.2 s and the benefits after 0.4 s
// (0.8 s each); a step built again plays it again.
class WelcomeStepView : public QWidget {
    Q_OBJECT
public:
    explicit WelcomeStepView(QWidget* parent = nullptr);

    qreal iconScale() const;
    qreal titleOpacity() const;
    qreal benefitsOpacity() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    SettingsKitUI::AnimatedValue* iconScale_ = nullptr;
    onboarding::Fade* titleFade_ = nullptr;
    onboarding::Fade* benefitsFade_ = nullptr;
    bool entered_ = false;
};

}  // namespace ondral
