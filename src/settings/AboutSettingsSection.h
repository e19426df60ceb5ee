#pragma once

#include "settings/FeedbackForm.h"
#include "settings/SectionPage.h"

class QLabel;
class QPlainTextEdit;

namespace ondral {

class StyledButton;

// The "About" page: the feedback form, the support row and the version.
class AboutSettingsSection : public SectionPage {
    Q_OBJECT
public:
    AboutSettingsSection(platform::URLOpener& urls, platform::Scheduler& scheduler, const AboutInfo& about,
                         QWidget* parent = nullptr);

    FeedbackForm& form() const { return *form_; }
    QPlainTextEdit* editor() const { return editor_; }
    StyledButton* sendButton() const { return send_; }
    StyledButton* supportButton() const { return support_; }
    // Whether "Sent!" is part of the page (it may still be fading).
    bool showsSentConfirmation() const;
    QLabel* feedbackFailureLabel() const { return feedbackFailure_; }
    QLabel* supportFailureLabel() const { return supportFailure_; }
    QLabel* footer() const { return footer_; }

protected:
    void themeChanged(const SettingsKitUI::SettingsTheme& theme) override;

private:
    void follow();

    FeedbackForm* form_;
    QPlainTextEdit* editor_ = nullptr;
    QLabel* caption_ = nullptr;
    StyledButton* send_ = nullptr;
    QWidget* sent_ = nullptr;
    QLabel* sentText_ = nullptr;
    StyledButton* support_ = nullptr;
    QLabel* feedbackFailure_ = nullptr;
    QLabel* supportFailure_ = nullptr;
    QLabel* footer_ = nullptr;
};

}  // namespace ondral
