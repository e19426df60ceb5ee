#include "dictation/CompositePostProcessor.h"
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
    explicit LetterStep(QString letter, bool fails = false) : letter_(std::move(letter)), fails_(fails) {}
    QFuture<QString> process(const QString& text) override
    {
        ++calls;
        QPromise<QString> promise;
        promise.start();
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
    EXPECT_EQ(resultOf(chain.process(QStringLiteral(" text "))), QStringLiteral(" text "));
    EXPECT_EQ(resultOf(chain.process(QString())), QString());
}

TEST(CompositePostProcessor, EachStepSeesThePreviousOutput)
{
    CompositePostProcessor chain({std::make_shared<LetterStep>(QStringLiteral("A")), std::make_shared<LetterStep>(QStringLiteral("B"))});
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
    EXPECT_EQ(failing->calls, 1);
    EXPECT_EQ(second->calls, 0);
}

}  // namespace
