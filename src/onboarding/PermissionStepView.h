#pragma once

#include "onboarding/PermissionStepModels.h"

#include <QAbstractButton>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QStackedWidget;
class QVariantAnimation;

namespace ondral {

class StyledButton;

namespace onboarding {
class Fade;
class SymbolView;
}  // namespace onboarding

// The texts and symbols of a permission step.
struct PermissionStepTexts {
    struct Benefit {
        QString symbol;
        QString title;
        QString description;
    };
    QString title;
    QString subtitle;
    QString grantedSymbol;
    QString pendingSymbol;
    QString grantedTitle;
    QString grantedMessage;
    QString instructionsHeading;
    QStringList instructionSteps;
    std::vector<Benefit> benefits;  // shown with the request
    QString requestTitle;           // the request button's
    QString requestSymbol;
    QString openSettingsTitle;  // beside "Check Again"; none when empty
    QString stillMissing;       // after a "Check Again" that found nothing new
    QString note;               // under the instructions; none when empty
};

// The microphone step's texts and the global shortcuts step's, as this
// desktop words them: the former for a sound server that answers (without a
// microphone) or none, the latter for what is missing here.
const PermissionStepTexts& microphoneStepTexts(bool soundServerAnswers);
PermissionStepTexts shortcutPermissionStepTexts(platform::Accessibility::Missing missing);

// The blue button of a permission request: a symbol and a title in white on
// the blue gradient, with a soft blue glow.
class GradientButton : public QAbstractButton {
    Q_OBJECT
public:
    GradientButton(const QString& symbol, const QString& title, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString symbol_;
};

// One of the two permission steps: a header, the state's symbol on a tile,
// and by what the model displays: the granted message, the numbered
// instructions with "Check Again" (a second of "Checking..." while it
// re-checks), or the benefits with the request button. `request` runs the
// request button, `openSettings` the button beside "Check Again" (while the
// texts name one).
class PermissionStepView : public QWidget {
    Q_OBJECT
public:
    PermissionStepView(PermissionStepModel& model, PermissionStepTexts texts, std::function<void()> request,
                       std::function<void()> openSettings, QWidget* parent = nullptr);

    PermissionStepModel& model() const { return model_; }
    // Words the instructions, the button beside "Check Again" and the check's
    // result anew; the header, the granted message and the benefits stay.
    void setTexts(PermissionStepTexts texts);
    PermissionDisplay shownDisplay() const { return shown_; }
    // Null when the texts name none.
    QAbstractButton* requestButton() const { return requestButton_; }
    StyledButton* checkAgainButton() const { return checkAgainButton_; }
    // Null without `openSettings`.
    StyledButton* openSettingsButton() const { return openSettingsButton_; }
    onboarding::SymbolView* stateSymbol() const { return stateSymbol_; }
    // Under the buttons: what the last "Check Again" found, while it found nothing new.
    QLabel* checkResultLabel() const { return checkResult_; }

private:
    void refresh(double animationSeconds);
    QWidget* buildGranted();
    QWidget* buildInstructions();
    QWidget* buildBenefits();

    PermissionStepModel& model_;
    PermissionStepTexts texts_;
    PermissionDisplay shown_ = PermissionDisplay::Request;
    bool contentShown_ = false;
    onboarding::SymbolView* stateSymbol_ = nullptr;
    QStackedWidget* content_ = nullptr;
    QWidget* granted_ = nullptr;
    QWidget* instructions_ = nullptr;
    QWidget* benefits_ = nullptr;
    onboarding::Fade* contentFade_ = nullptr;
    QWidget* actions_ = nullptr;
    QAbstractButton* requestButton_ = nullptr;
    StyledButton* checkAgainButton_ = nullptr;
    StyledButton* openSettingsButton_ = nullptr;
    QLabel* checkResult_ = nullptr;
    QVariantAnimation* spinner_ = nullptr;
};

// The microphone step over its model.
class MicrophonePermissionsStepView : public PermissionStepView {
    Q_OBJECT
public:
    explicit MicrophonePermissionsStepView(MicrophonePermissionsStepModel& model, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    MicrophonePermissionsStepModel& microphone_;
    bool wordedForSoundServer_;  // the texts shown are for a sound server that answers
};

}  // namespace ondral
