// The About page's feedback form: the mail it hands over, when "Sent!" shows
// and the text is cleared, and what the user is told when no mail
// application takes it.
#include "SettingsFixture.h"

#include "settings/FeedbackForm.h"

#include "platform/Bundle.h"

#include <QUrlQuery>

using namespace ondral;
using namespace std::chrono_literals;

namespace {

// Used by every form here; the tests expect it in the mailto target and in the failure message.
const QString kAddress = QStringLiteral("support@ondral.invalid");

class FeedbackFormTest : public test::SettingsFixture {
protected:
    // A fresh form per test, sharing the fixture's URL opener double, scheduler and about info
    // with the test body.
    FeedbackForm form{urls, scheduler, about, kAddress};
};

TEST(FeedbackURLTest, SubjectAndBodyArePercentEncodedSoEveryCharacterArrives)
{
    const AboutInfo about{QStringLiteral("1.2.0"), QStringLiteral("45"), QStringLiteral("Debian GNU/Linux 12 (bookworm)")};
    // The encoded lines that body() appends after the user's text: a blank line, a separator, then
    // the version and system lines.
    const QString tail = QStringLiteral("%0A%0A---%0AApp%20Version%3A%201.2.0%20%2845%29%0AOS%3A%20Debian%20GNU%2FLinux%2012%20%28bookworm%29");
    const struct {
        const char* text;
        const char* body;
    } cases[] = {
        {"Hello", "Hello"},
        {"a&b=c+d?e#f", "a%26b%3Dc%2Bd%3Fe%23f"},
        {"100% sure", "100%25%20sure"},
        {"line one\nline two", "line%20one%0Aline%20two"},
        {"Grüße, 東京", "Gr%C3%BC%C3%9Fe%2C%20%E6%9D%B1%E4%BA%AC"},
    };
    // The rows cover characters that would otherwise end or split a query value (&, =, +, ?, #), a
    // literal percent, a line break and non-ASCII text, which goes out as UTF-8 bytes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QUrl url = FeedbackForm::feedbackURL(kAddress, QString::fromUtf8(c.text), about);
        ASSERT_TRUE(url.isValid());
        // Spaces go out as %20, never +, and the subject always comes before the body.
        EXPECT_EQ(url.toEncoded(), QByteArray("mailto:support@ondral.invalid?subject=Ondral%20Feedback&body=") + c.body +
                                       tail.toLatin1());
        // What the mail application reads back.
        EXPECT_EQ(QUrlQuery(url).queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded),
                  FeedbackForm::body(QString::fromUtf8(c.text), about));
        // The subject decodes to the same fixed text whatever the body holds.
        EXPECT_EQ(QUrlQuery(url).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
                  QStringLiteral("Ondral Feedback"));
    }
}

TEST(FeedbackURLTest, VersionsReadAsUnknownWhenTheBundleLacksThem)
{
    const AboutInfo full = AboutInfo::of(platform::Bundle({{QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.2.0")},
                                                           {QStringLiteral("CFBundleVersion"), QStringLiteral("45")}}));
    EXPECT_EQ(full.footer(), QStringLiteral("Ondral v1.2.0 (45)"));
    // The system line is filled even though the bundle holds no key for it.
    EXPECT_FALSE(full.system.isEmpty());
    // A build number held as a number rather than as text reads as Unknown; it is not converted.
    const AboutInfo missing = AboutInfo::of(platform::Bundle({{QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.2.0")},
                                                              {QStringLiteral("CFBundleVersion"), 45}}));
    EXPECT_EQ(missing.footer(), QStringLiteral("Ondral v1.2.0 (Unknown)"));
    // An empty bundle gives Unknown in both places of the footer.
    EXPECT_EQ(AboutInfo::of(platform::Bundle({})).footer(), QStringLiteral("Ondral vUnknown (Unknown)"));
}

TEST_F(FeedbackFormTest, OnlyTextBeyondWhiteSpaceCanBeSent)
{
    for (const char* blank : {"", "   ", "\n\n", " \t\n "}) {
        form.setText(QString::fromLatin1(blank));
        EXPECT_FALSE(form.canSend());
        // Sending blank text is ignored, so nothing reaches the opener.
        form.send();
    }
    EXPECT_TRUE(urls.opened.empty());
    form.setText(QStringLiteral("  Hello  "));
    EXPECT_TRUE(form.canSend());
    form.send();
    ASSERT_EQ(urls.opened.size(), 1u);
    // Surrounding white space is trimmed before the body is built: "  Hello  " arrives as "Hello".
    EXPECT_TRUE(QUrlQuery(urls.opened.front()).queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded).startsWith(
        QStringLiteral("Hello\n\n---\nApp Version: 1.2.0 (45)\nOS: ")));
}

TEST_F(FeedbackFormTest, SentShowsAtOnceTheTextGoesAfterOneAndAHalfSecondsAndSentHalfASecondLater)
{
    form.setText(QStringLiteral("Great app"));
    form.send();
    EXPECT_TRUE(form.showsSuccess());
    EXPECT_TRUE(form.feedbackFailure().isEmpty());
    // Timeline from the send: the text stays until 1500 ms, then goes; "Sent!" shows from the send
    // until 2000 ms.
    scheduler.advance(1499ms);
    EXPECT_EQ(form.text(), QStringLiteral("Great app"));
    scheduler.advance(1ms);
    EXPECT_TRUE(form.text().isEmpty());
    EXPECT_TRUE(form.showsSuccess());
    scheduler.advance(499ms);
    EXPECT_TRUE(form.showsSuccess());
    scheduler.advance(1ms);
    EXPECT_FALSE(form.showsSuccess());
}

TEST_F(FeedbackFormTest, TextTypedAfterSendingIsKept)
{
    form.setText(QStringLiteral("First"));
    form.send();
    form.setText(QStringLiteral("Second thought"));
    // Text typed after sending is not removed by the delayed clear, and the confirmation has still
    // ended by 2 s.
    scheduler.advance(2s);
    EXPECT_EQ(form.text(), QStringLiteral("Second thought"));
    EXPECT_FALSE(form.showsSuccess());
}

TEST_F(FeedbackFormTest, WhenNoMailApplicationTakesItTheTextStaysAndTheUserIsTold)
{
    urls.succeeds = false;
    form.setText(QStringLiteral("Great app"));
    form.send();
    // The opener was still asked once; only its refusal turned the send into a failure.
    EXPECT_EQ(urls.opened.size(), 1u);
    EXPECT_FALSE(form.showsSuccess());
    EXPECT_EQ(form.feedbackFailure(),
              QStringLiteral("No mail application could be opened. You can write to support@ondral.invalid."));
    // No timer follows a failed send, so the text is never cleared away from the user.
    scheduler.advance(5s);
    EXPECT_EQ(form.text(), QStringLiteral("Great app"));

    // Once the mail application answers, the failure goes.
    urls.succeeds = true;
    // A later send that succeeds clears the failure message.
    form.send();
    EXPECT_TRUE(form.feedbackFailure().isEmpty());
    EXPECT_TRUE(form.showsSuccess());
}

TEST_F(FeedbackFormTest, NothingShowsAsSentUntilTheDesktopSaysAnApplicationTookIt)
{
    // With answersLater, the opener replies only when the test calls urls.answer, so the form
    // waits in between.
    urls.answersLater = true;
    const struct {
        const char* name;
        bool handled;
    } cases[] = {{"no mail application", false}, {"taken", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        form.setText(QStringLiteral("Great app"));
        form.send();
        EXPECT_TRUE(form.isSending());
        EXPECT_FALSE(form.showsSuccess());
        EXPECT_FALSE(form.canSend()) << "one hand-off at a time";
        // A second send while waiting opens nothing more.
        form.send();
        EXPECT_EQ(urls.opened.size(), 1u);
        // No clearing timer runs before the answer: the delays count from the answer, not from the
        // send.
        scheduler.advance(5s);
        EXPECT_EQ(form.text(), QStringLiteral("Great app"));

        urls.answer(c.handled);
        EXPECT_FALSE(form.isSending());
        EXPECT_EQ(form.showsSuccess(), c.handled);
        EXPECT_EQ(form.feedbackFailure().isEmpty(), c.handled);
        scheduler.advance(1500ms);
        EXPECT_EQ(form.text().isEmpty(), c.handled);
        scheduler.advance(500ms);
        EXPECT_FALSE(form.showsSuccess());
        // Forgets this case's hand-off so the next case counts from zero.
        urls.opened.clear();
    }

    urls.succeeds = true;
    form.openSupportEmail();
    // The support mail follows the late answer, not urls.succeeds: a refusal still sets
    // supportFailure.
    urls.answer(false);
    EXPECT_FALSE(form.supportFailure().isEmpty());
}

TEST_F(FeedbackFormTest, AnAnswerAfterThePageClosedIsDropped)
{
    urls.answersLater = true;
    auto page = std::make_unique<FeedbackForm>(urls, scheduler, about, kAddress);
    page->setText(QStringLiteral("Bye"));
    page->send();
    page->openSupportEmail();
    // Destroyed with both hand-offs still unanswered; the answers that follow must schedule
    // nothing for the destroyed form.
    page.reset();
    urls.answer(true);
    urls.answer(false);
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST_F(FeedbackFormTest, SupportMailIsAnEmptyMessageToTheAddress)
{
    form.openSupportEmail();
    ASSERT_EQ(urls.opened.size(), 1u);
    // A bare mailto target with no subject or body.
    EXPECT_EQ(urls.opened.front().toEncoded(), QByteArray("mailto:support@ondral.invalid"));
    EXPECT_TRUE(form.supportFailure().isEmpty());
    urls.succeeds = false;
    form.openSupportEmail();
    EXPECT_FALSE(form.supportFailure().isEmpty());
    // The support failure is kept apart from the feedback failure.
    EXPECT_TRUE(form.feedbackFailure().isEmpty());
}

TEST_F(FeedbackFormTest, ClosingThePageDuringTheSequenceLeavesNothingBehind)
{
    auto page = std::make_unique<FeedbackForm>(urls, scheduler, about, kAddress);
    page->setText(QStringLiteral("Bye"));
    page->send();
    // At 1500 ms the clear step has run and the hide step is pending; destroying the form must
    // cancel it.
    scheduler.advance(1500ms);  // the second step is scheduled now
    page.reset();
    EXPECT_EQ(scheduler.pendingCount(), 0u) << "no step left to touch the form";
}

}  // namespace
