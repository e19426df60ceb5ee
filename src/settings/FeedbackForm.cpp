/*
 * Keeps the state of the feedback form and hands mailto URLs to URLOpener. The answers arrive
 * later in callbacks that check, through a QPointer, that the form still exists. Each setter emits
 * only on a real change. A send the desktop accepted schedules a clear, and then a hide, through
 * the Scheduler. Those handles are kept in pending_ and cancelled when the form is destroyed.
 */
#include "settings/FeedbackForm.h"

#include "platform/Bundle.h"
#include "platform/URLOpener.h"

#include <QPointer>
#include <QSysInfo>

namespace ondral {

namespace {

QString noMailApplication(const QString& address)
{
    return QStringLiteral("No mail application could be opened. You can write to %1.").arg(address);
}

}  // namespace

AboutInfo AboutInfo::of(const platform::Bundle& bundle)
{
    return {bundle.infoText(QStringLiteral("CFBundleShortVersionString")),
            bundle.infoText(QStringLiteral("CFBundleVersion")), QSysInfo::prettyProductName()};
}

QString AboutInfo::footer() const
{
    return QStringLiteral("Ondral v%1 (%2)").arg(version, build);
}

QString supportEmailAddress()
{
    return QStringLiteral(ONDRAL_SUPPORT_EMAIL);
}

FeedbackForm::FeedbackForm(platform::URLOpener& urls, platform::Scheduler& scheduler, AboutInfo about,
                           QString supportAddress, QObject* parent)
    : QObject(parent), urls_(urls), scheduler_(scheduler), about_(std::move(about)), supportAddress_(std::move(supportAddress))
{
}

FeedbackForm::~FeedbackForm()
{
    // The scheduled tasks capture this, so they are cancelled before the members they use
    // disappear.
    for (const auto& task : pending_)
        task->cancel();
}

void FeedbackForm::setText(const QString& text)
{
    // Equal text emits nothing, which ends the round trip with the page's editor.
    if (text == text_)
        return;
    text_ = text;
    emit textChanged();
}

bool FeedbackForm::canSend() const
{
    // Trimming means "  \n" cannot be sent, while " hi " can.
    return !sending_ && !text_.trimmed().isEmpty();
}

QString FeedbackForm::body(const QString& trimmedText, const AboutInfo& about)
{
    // For text "Hi", version "1.2.0", build "45" and system "S", the body is "Hi\n\n---\nApp
    // Version: 1.2.0 (45)\nOS: S".
    return trimmedText + QStringLiteral("\n\n---\nApp Version: %1 (%2)\nOS: %3").arg(about.version, about.build, about.system);
}

QUrl FeedbackForm::feedbackURL(const QString& address, const QString& trimmedText, const AboutInfo& about)
{
    // Percent-encoding escapes "&", "=" and "?" as well, so "a&b" becomes "a%26b" and the body
    // cannot cut the query short.
    const auto encoded = [](const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); };
    // With StrictMode, a malformed address gives an invalid URL, which send() reports as a
    // failure.
    return QUrl(QStringLiteral("mailto:") + address + QStringLiteral("?subject=") + encoded(kSubject) +
                    QStringLiteral("&body=") + encoded(body(trimmedText, about)),
                QUrl::StrictMode);
}

void FeedbackForm::send()
{
    if (!canSend())
        return;
    const QUrl url = feedbackURL(supportAddress_, text_.trimmed(), about_);
    if (!url.isValid()) {
        // An invalid URL sets the feedback message and clears any support failure, and sending is
        // never started.
        setFailures(noMailApplication(supportAddress_), {});
        return;
    }
    // While sending, canSend() is false, so a second click is ignored until the answer comes.
    setSending(true);
    // The page may be closed before the desktop answers.
    urls_.open(url, [form = QPointer<FeedbackForm>(this), sent = text_](bool handled) {
        if (form)
            form->feedbackAnswered(handled, sent);
    });
}

void FeedbackForm::feedbackAnswered(bool handled, const QString& sent)
{
    setSending(false);
    if (!handled) {
        setFailures(noMailApplication(supportAddress_), {});
        return;
    }
    setFailures({}, {});
    setShowsSuccess(true);
    // The hide is scheduled only when the clear runs, so "Sent!" disappears kClearDelay +
    // kHideDelay after the answer: 1500 + 500 = 2000 ms.
    pending_.push_back(scheduler_.after(kClearDelay, [this, sent] {
        // What the user typed after sending is theirs to keep.
        if (text_ == sent)
            setText(QString());
        pending_.push_back(scheduler_.after(kHideDelay, [this] { setShowsSuccess(false); }));
    }));
}

void FeedbackForm::openSupportEmail()
{
    const QUrl url(QStringLiteral("mailto:") + supportAddress_, QUrl::StrictMode);
    if (!url.isValid()) {
        // Keeps the feedback failure and sets only the support one.
        setFailures(feedbackFailure_, noMailApplication(supportAddress_));
        return;
    }
    urls_.open(url, [form = QPointer<FeedbackForm>(this)](bool handled) {
        if (form)
            form->setFailures(form->feedbackFailure_, handled ? QString() : noMailApplication(form->supportAddress_));
    });
}

void FeedbackForm::setShowsSuccess(bool shown)
{
    if (shown == showsSuccess_)
        return;
    showsSuccess_ = shown;
    emit showsSuccessChanged();
}

void FeedbackForm::setSending(bool sending)
{
    if (sending == sending_)
        return;
    sending_ = sending;
    emit sendingChanged();
}

void FeedbackForm::setFailures(const QString& feedback, const QString& support)
{
    // A single failureChanged is emitted for both messages, and none when neither changed.
    if (feedback == feedbackFailure_ && support == supportFailure_)
        return;
    feedbackFailure_ = feedback;
    supportFailure_ = support;
    emit failureChanged();
}

}  // namespace ondral
