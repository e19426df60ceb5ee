/*
 * Tests CompositePostProcessor, which runs its steps in sequence and feeds each step the previous
 * step's output. With no steps the text comes back unchanged. A failing step ends the chain with
 * its own exception, and no later step is called. Cancelling the returned future cancels the step
 * under way and stops the rest. LetterStep answers with futures already finished, while
 * FakePostProcessor can hold its answer so the chain can be cancelled mid-way.
 */
#include "dictation/CompositePostProcessor.h"
#include "dictation/CoordinatorFakes.h"
#include "support/FutureResults.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace ondral;
using ondral::test::failureAs;
using ondral::test::resultOf;

namespace {

// A step that appends its letter, or fails.
class LetterStep : public TextPostProcessor {
public:
    // Answers synchronously: the future is already finished, carrying either the appended text or
    // the error, when it is returned.
    explicit LetterStep(QString letter, bool fails = false) : letter_(std::move(letter)), fails_(fails) {}
    QFuture<QString> process(const QString& text) override
    {
        // Counted whether or not the step fails, so a test can show that a later step never ran.
        ++calls;
        QPromise<QString> promise;
        promise.start();
        // The exception is set before finish(), so the future finishes carrying the error instead
        // of a result.
        if (fails_)
            promise.setException(std::make_exception_ptr(std::runtime_error("step failed")));
        else
            promise.addResult(text + letter_);
        promise.finish();
        return promise.future();
    }
    int calls = 0;

private:
    QString letter_;
    bool fails_;
};

TEST(CompositePostProcessor, WithoutStepsTheTextPassesUnchanged)
{
    CompositePostProcessor chain({});
    // Surrounding spaces survive, so the chain itself trims nothing; empty text also comes back
    // empty.
    EXPECT_EQ(resultOf(chain.process(QStringLiteral(" text "))), QStringLiteral(" text "));
    EXPECT_EQ(resultOf(chain.process(QString())), QString());
}

TEST(CompositePostProcessor, EachStepSeesThePreviousOutput)
{
    CompositePostProcessor chain({std::make_shared<LetterStep>(QStringLiteral("A")), std::make_shared<LetterStep>(QStringLiteral("B"))});
    // "T" gets "A" from the first step, then "B" from the second, giving "TAB": steps apply in
    // vector order.
    EXPECT_EQ(resultOf(chain.process(QStringLiteral("T"))), QStringLiteral("TAB"));
}

TEST(CompositePostProcessor, TheFirstFailureEndsTheChainWithItsError)
{
    auto failing = std::make_shared<LetterStep>(QStringLiteral("A"), true);
    auto second = std::make_shared<LetterStep>(QStringLiteral("B"));
    CompositePostProcessor chain({failing, second});
    const auto error = failureAs<std::runtime_error>(chain.process(QStringLiteral("T")));
    ASSERT_TRUE(error);
    EXPECT_STREQ(error->what(), "step failed");
    // The failing step ran once and `second` never did, so the error ended the chain before the
    // next step.
    EXPECT_EQ(failing->calls, 1);
    EXPECT_EQ(second->calls, 0);
}

// Cancelling the chain reaches the step under way, whichever it is, and no
// later step runs.
TEST(CompositePostProcessor, ACancelReachesTheStepUnderWay)
{
    // Runs twice, once holding the first step's answer and once the second's.
    for (const bool second : {false, true}) {
        SCOPED_TRACE(second ? "second step" : "first step");
        auto first = std::make_shared<test::FakePostProcessor>();
        auto held = std::make_shared<test::FakePostProcessor>();
        auto last = std::make_shared<LetterStep>(QStringLiteral("C"));
        (second ? held : first)->hold = true;
        CompositePostProcessor chain({first, held, last});

        QFuture<QString> processed = chain.process(QStringLiteral("T"));
        test::HeldAnswer<QString>& answer = (second ? held : first)->answer;
        ASSERT_TRUE(answer.isHeld());
        // Cancels while the held step's answer is still pending.
        processed.cancel();
        // The cancel must travel down to the held step's own promise, which sees it through
        // isCanceled.
        EXPECT_TRUE(test::waitUntil([&] { return answer.wasCanceled(); })) << "the step goes on";
        (second ? held : first)->respond();
        ASSERT_TRUE(test::waitFor(processed));
        EXPECT_TRUE(processed.isCanceled());
        // The step after the held ones never ran.
        EXPECT_EQ(last->calls, 0);
    }
}

}  // namespace
