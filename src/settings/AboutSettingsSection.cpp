/*
 * Builds the About page around a FeedbackForm, which holds the feedback text, the sending state,
 * the failures and the success flag, and mirrors that state into widgets. Edits in the editor go
 * to the form through setText. The form's textChanged writes back to the editor only when the two
 * differ, so the pair settles after one round. follow() re-reads the form whenever its text,
 * failures or sending state change. The "Sent!" row is shown when success begins, faded by an
 * animated value, and hidden only once a fade-out has settled at zero.
 */
#include "settings/AboutSettingsSection.h"

#include "overlay/CustomButtonStyle.h"
#include "overlay/DesignSystem.h"
#include "overlay/SettingsTextEditorBackground.h"

#include "SettingsKitUI/Environment.h"
#include "SettingsKitUI/Motion.h"
#include "SettingsKitUI/SettingsRows.h"

#include <QBoxLayout>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPlainTextEdit>

namespace ondral {

namespace {

// Fixed pixel height of the feedback editor, whatever the length of its text.
constexpr int kEditorHeight = 120;
// One curve, used for both the fade-in and the fade-out of "Sent!".
const SettingsKitUI::Motion kFade = SettingsKitUI::Motion::easeInOut(0.35);

// Plain text means a failure message or the footer is never read as markup. Word wrap lets a long
// failure message break over lines instead of widening the page.
QLabel* label(const QString& text, const char* name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

}  // namespace

// form_ is parented to this page, so it is destroyed with the page, and its destructor cancels any
// clear or hide still scheduled.
AboutSettingsSection::AboutSettingsSection(platform::URLOpener& urls, platform::Scheduler& scheduler,
                                           const AboutInfo& about, QWidget* parent)
    : SectionPage(QStringLiteral("AboutSettingsSection"), parent), form_(new FeedbackForm(urls, scheduler, about, supportEmailAddress(), this))
{
    // Feedback: a caption, the editor, and the send row.
    caption_ = label(QStringLiteral("Share your thoughts, report bugs, or suggest features"), "caption", this);
    editor_ = new QPlainTextEdit;
    editor_->setObjectName(QStringLiteral("feedbackEditor"));
    editor_->setAccessibleName(QStringLiteral("Feedback"));
    // Tab moves focus out of the editor instead of inserting a tab character.
    editor_->setTabChangesFocus(true);
    editor_->setFixedHeight(kEditorHeight);
    auto* editorFrame = new SettingsTextEditorBackground(editor_, this);

    sent_ = new QWidget(this);
    sent_->setObjectName(QStringLiteral("sentConfirmation"));
    auto* sentLayout = new QHBoxLayout(sent_);
    sentLayout->setContentsMargins(0, 0, 0, 0);
    sentLayout->setSpacing(6);
    sentLayout->addWidget(new SymbolView(QStringLiteral("checkmark.circle.fill"), DesignSystem::SystemColors::green(), 14, sent_));
    sentText_ = label(QStringLiteral("Sent!"), "sentText", sent_);
    sentLayout->addWidget(sentText_);
    // The row starts hidden and fully transparent, so it takes no room and shows nothing until a
    // send succeeds.
    auto* fade = new QGraphicsOpacityEffect(sent_);
    fade->setOpacity(0);
    sent_->setGraphicsEffect(fade);
    sent_->hide();
    // "Sent!" fades in and out.
    auto* presence = new SettingsKitUI::AnimatedValue(0, this);
    // Each animation step copies the animated value, from 0 to 1, into the effect's opacity.
    connect(presence, &SettingsKitUI::AnimatedValue::changed, this, [fade, presence] { fade->setOpacity(presence->value()); });
    // Hiding only after a fade-out settles at 0 keeps the row in the layout while it fades, so
    // showsSentConfirmation() stays true until then.
    connect(presence, &SettingsKitUI::AnimatedValue::settled, this, [this, presence] {
        if (presence->value() == 0)
            sent_->hide();
    });
    // The row is shown before the fade to 1 starts, so the fade-in is seen. When success ends, the
    // row stays shown and only fades toward 0.
    connect(form_, &FeedbackForm::showsSuccessChanged, this, [this, presence] {
        if (form_->showsSuccess())
            sent_->show();
        presence->moveTo(form_->showsSuccess() ? 1 : 0, kFade);
    });

    send_ = new StyledButton(QStringLiteral("Send Feedback"), {CustomButtonStyle::Style::Primary}, this);
    send_->setObjectName(QStringLiteral("sendFeedback"));
    auto* sendRow = new QHBoxLayout;
    sendRow->setSpacing(12);
    sendRow->addStretch(1);
    sendRow->addWidget(sent_);
    sendRow->addWidget(send_);
    // Starts empty; follow() keeps it hidden while it has no text.
    feedbackFailure_ = label(QString(), "feedbackFailure", this);
    feedbackFailure_->setAlignment(Qt::AlignRight);

    auto* feedback = new QWidget;
    auto* feedbackLayout = new QVBoxLayout(feedback);
    feedbackLayout->setContentsMargins(0, 0, 0, 0);
    feedbackLayout->setSpacing(12);
    feedbackLayout->addWidget(caption_);
    feedbackLayout->addWidget(editorFrame);
    feedbackLayout->addLayout(sendRow);
    feedbackLayout->addWidget(feedbackFailure_);
    addGroup(QStringLiteral("Feedback"), {feedback}, 0);

    // Support.
    support_ = new StyledButton(QStringLiteral("Email Support"), {CustomButtonStyle::Style::Secondary});
    support_->setObjectName(QStringLiteral("emailSupport"));
    auto* supportRow = new SettingsKitUI::SettingsRow(QStringLiteral("Contact Support"), QStringLiteral("Get help with Ondral"), support_);
    supportFailure_ = label(QString(), "supportFailure", this);
    addGroup(QStringLiteral("Support"), {supportRow, supportFailure_});

    // The version.
    footer_ = label(about.footer(), "footer", this);
    footer_->setAlignment(Qt::AlignHCenter);
    pageLayout()->addSpacing(8 - kGroupSpacing);
    pageLayout()->addWidget(footer_);

    connect(editor_, &QPlainTextEdit::textChanged, this, [this] { form_->setText(editor_->toPlainText()); });
    // Comparing first stops the echo. When the form clears the text after a send, the editor is
    // set to "". The editor's own textChanged then calls setText(""), which returns because the
    // text is already equal.
    connect(form_, &FeedbackForm::textChanged, this, [this] {
        if (editor_->toPlainText() != form_->text())
            editor_->setPlainText(form_->text());
        follow();
    });
    connect(form_, &FeedbackForm::failureChanged, this, &AboutSettingsSection::follow);
    connect(form_, &FeedbackForm::sendingChanged, this, &AboutSettingsSection::follow);
    connect(send_, &QAbstractButton::clicked, form_, &FeedbackForm::send);
    connect(support_, &QAbstractButton::clicked, form_, &FeedbackForm::openSupportEmail);
    // Run once now, so the send button is disabled for the empty text and both failure labels are
    // hidden before any signal arrives.
    follow();
    // Applies the theme once, now that footer_ exists.
    themeChanged(SettingsKitUI::settingsTheme(*this));
}

bool AboutSettingsSection::showsSentConfirmation() const
{
    // isHidden reflects the page's own hide and show calls, so the answer holds even while the
    // page itself is off screen.
    return !sent_->isHidden();
}

void AboutSettingsSection::follow()
{
    // Disabled while the text is only white space or an earlier send awaits the desktop's answer.
    send_->setEnabled(form_->canSend());
    feedbackFailure_->setText(form_->feedbackFailure());
    feedbackFailure_->setVisible(!form_->feedbackFailure().isEmpty());
    supportFailure_->setText(form_->supportFailure());
    supportFailure_->setVisible(!form_->supportFailure().isEmpty());
}

void AboutSettingsSection::themeChanged(const SettingsKitUI::SettingsTheme& theme)
{
    // footer_ is assigned after every other label styled here, so a non-null footer_ means all of
    // them exist.
    if (!footer_)
        return;  // still being built
    const QColor secondary = theme.secondaryText.resolve(palette());
    const QColor error = theme.errorColor.resolve(palette());
    for (QLabel* text : {caption_, sentText_})
        SettingsKitUI::styleLabel(*text, DesignSystem::Fonts::systemFont(12), secondary);
    SettingsKitUI::styleLabel(*footer_, DesignSystem::Fonts::systemFont(11), secondary);
    for (QLabel* failure : {feedbackFailure_, supportFailure_})
        SettingsKitUI::styleLabel(*failure, DesignSystem::Fonts::systemFont(12), error);
}

}  // namespace ondral
