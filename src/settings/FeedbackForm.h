#pragma once

#include "platform/Scheduler.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <vector>

namespace ondral::platform {
class Bundle;
class URLOpener;
}  // namespace ondral::platform

namespace ondral {

// The application's version, build and the system it runs on, as the About
// page shows them and the feedback mail carries them.
struct AboutInfo {
    QString version;  // "CFBundleShortVersionString", "Unknown" when absent or not a text
    QString build;    // "CFBundleVersion", likewise
    QString system;   // the distribution's name and version

    static AboutInfo of(const platform::Bundle& bundle);
    // "Ondral v1.2.0 (45)".
    QString footer() const;
};

// The support mailbox, set when the build is configured.
QString supportEmailAddress();

// The feedback form and the support mail of the About page. The text is
// handed to the user's mail application as a message to the support
// address; nothing is sent by the application itself. "Sent!" shows, and the
// text is cleared, only when the desktop took the message; otherwise the
// text stays and the form says why.
class FeedbackForm : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kClearDelay{1500};
    static constexpr std::chrono::milliseconds kHideDelay{500};
    static inline const QString kSubject = QStringLiteral("Ondral Feedback");

    FeedbackForm(platform::URLOpener& urls, platform::Scheduler& scheduler, AboutInfo about,
                 QString supportAddress = supportEmailAddress(), QObject* parent = nullptr);
    ~FeedbackForm() override;

    const QString& text() const { return text_; }
    void setText(const QString& text);
    // Whether the text holds more than white space and no earlier feedback
    // waits for the desktop's answer.
    bool canSend() const;
    // Whether the desktop has not yet said if an application took the feedback.
    bool isSending() const { return sending_; }
    // Whether "Sent!" shows.
    bool showsSuccess() const { return showsSuccess_; }
    // Why the last feedback or support mail could not be handed over; empty
    // when it could.
    const QString& feedbackFailure() const { return feedbackFailure_; }
    const QString& supportFailure() const { return supportFailure_; }
    const AboutInfo& about() const { return about_; }
    const QString& supportAddress() const { return supportAddress_; }

    // Hands the trimmed text with the version lines to the mail application
    // and returns at once; when the desktop says an application took it, shows "Sent!", clears the text kClearDelay later (unless it
    // was changed meanwhile) and hides "Sent!" kHideDelay after that.
    void send();
    // Opens an empty message to the support address.
    void openSupportEmail();

    // The message body: the trimmed text, a blank line, "---", then the
    // application's version and the system.
    static QString body(const QString& trimmedText, const AboutInfo& about);
    // "mailto:" + address + "?subject=" + subject + "&body=" + body, with
    // subject and body percent-encoded so every character arrives as typed.
    static QUrl feedbackURL(const QString& address, const QString& trimmedText, const AboutInfo& about);

signals:
    void textChanged();
    void showsSuccessChanged();
    void sendingChanged();
    void failureChanged();

private:
    void setShowsSuccess(bool shown);
    void setSending(bool sending);
    void feedbackAnswered(bool handled, const QString& sent);
    void setFailures(const QString& feedback, const QString& support);

    platform::URLOpener& urls_;
    platform::Scheduler& scheduler_;
    const AboutInfo about_;
    const QString supportAddress_;
    QString text_;
    bool showsSuccess_ = false;
    bool sending_ = false;
    QString feedbackFailure_;
    QString supportFailure_;
    std::vector<platform::ScheduledTaskHandle> pending_;
};

}  // namespace ondral
