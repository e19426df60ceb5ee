/*
 * Tests the SettingsKit validators through their verdicts. Each case builds a validator, runs it
 * on one value and compares the error's localized description, where an empty string stands for
 * success. Range, string-length and regex validators run as table-driven loops under SCOPED_TRACE,
 * so a failing row is named in the output. Required, custom, no-op and composite validators are
 * checked directly. The last test checks how CompositeValidator flattens single, listed, optional
 * and either-branch parts into one ordered list that it runs from first to last.
 */
#include "SettingsKit/SettingsValidation.h"

#include <gtest/gtest.h>

using namespace SettingsKit;

namespace {

// The verdict as text: empty when valid.
template <typename V>
QString verdict(const V& validator, const typename V::Value& value)
{
    // validate yields an optional error, and an absent one maps to an empty QString, so every ""
    // expectation below means the value passed.
    const auto error = validator.validate(value);
    return error ? error->localizedDescription() : QString();
}

struct IntCase {
    const char* name;
    // Held by value, so each row owns its own configured validator.
    RangeValidator<int> validator;
    int value;
    const char* expected;
};

TEST(RangeValidator, AcceptsInsideAndNamesEverySetBoundOtherwise)
{
    // Bounds are inclusive: ClosedRange(1, 10) passes 1 and 10 but fails 0 and 11. The message
    // follows which bounds are set: only a minimum gives "at least", only a maximum gives "at
    // most", and both give "between". With neither set, any value passes, even -1000000.
    const std::vector<IntCase> cases{
        {"range, lower end", RangeValidator<int>(ClosedRange(1, 10)), 1, ""},
        {"range, upper end", RangeValidator<int>(ClosedRange(1, 10)), 10, ""},
        {"range, below", RangeValidator<int>(ClosedRange(1, 10)), 0, "Value must be between 1 and 10"},
        {"range, above", RangeValidator<int>(ClosedRange(1, 10)), 11, "Value must be between 1 and 10"},
        {"min only, below", RangeValidator<int>(5, std::nullopt), 3, "Value must be at least 5"},
        {"min only, at", RangeValidator<int>(5, std::nullopt), 5, ""},
        {"max only, above", RangeValidator<int>(std::nullopt, 10), 11, "Value must be at most 10"},
        {"both bounds, below", RangeValidator<int>(5, 10), 3, "Value must be between 5 and 10"},
        {"both bounds, above", RangeValidator<int>(5, 10), 12, "Value must be between 5 and 10"},
        {"no bounds", RangeValidator<int>(std::nullopt, std::nullopt), -1000000, ""},
    };
    for (const IntCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(verdict(c.validator, c.value), QString::fromUtf8(c.expected));
    }

    // Beyond its text, the error carries its kind and its bounds. With no minimum, min() is empty,
    // while max() holds the int 10 inside a std::any, read back with any_cast<int>, and maxText()
    // gives it as text.
    const auto error = RangeValidator<int>(std::nullopt, 10).validate(11);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), SettingsValidationError::Kind::OutOfRange);
    EXPECT_FALSE(error->min().has_value());
    EXPECT_EQ(std::any_cast<int>(error->max()), 10);
    EXPECT_EQ(error->maxText(), QStringLiteral("10"));
}

TEST(RangeValidator, OtherComparableTypesAndReversedRanges)
{
    // A double bound of 10.0 is printed as "10.0", not "10".
    EXPECT_EQ(verdict(RangeValidator<double>(ClosedRange(0.5, 10.0)), 11.0), QStringLiteral("Value must be between 0.5 and 10.0"));
    // QString values compare lexicographically, so "a" falls below the range "b" to "d" and "c"
    // lies inside it.
    EXPECT_EQ(verdict(RangeValidator<QString>(QStringLiteral("b"), QStringLiteral("d")), QStringLiteral("a")),
              QStringLiteral("Value must be between b and d"));
    EXPECT_EQ(verdict(RangeValidator<QString>(QStringLiteral("b"), QStringLiteral("d")), QStringLiteral("c")), QString());
    // A reversed closed range is refused when it is constructed, so no validator is ever built on
    // it.
    EXPECT_THROW(ClosedRange(10, 1), std::invalid_argument);
}

TEST(StringLengthValidator, CountsUserPerceivedCharacters)
{
    struct Case {
        const char* name;
        std::optional<int> min, max;
        QString value;
        const char* expected;
    };
    // Length counts user-perceived characters: one emoji made of two UTF-16 units is one
    // character, and so are a joined family emoji, a two-symbol flag and a letter with a combining
    // accent. With min 5 above max 2, "abc" (3) breaks both bounds yet gets the minimum's message,
    // while "abcdef" (6) breaks only the maximum, so the minimum is checked first.
    const std::vector<Case> cases{
        {"too short", 3, 5, QStringLiteral("ab"), "Value must be at least 3 characters"},
        {"too long", 3, 5, QStringLiteral("abcdef"), "Value must be no more than 5 characters"},
        {"inside", 3, 5, QStringLiteral("abcd"), ""},
        {"one emoji is one character", 2, std::nullopt, QStringLiteral("\U0001F600"), "Value must be at least 2 characters"},
        {"family emoji is one character", std::nullopt, 1, QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467"), ""},
        {"flag is one character", std::nullopt, 1, QStringLiteral("\U0001F1E9\U0001F1EA"), ""},
        {"combining accent", std::nullopt, 1, QStringLiteral("e\u0301"), ""},
        {"minimum above maximum, short", 5, 2, QStringLiteral("abc"), "Value must be at least 5 characters"},
        {"minimum above maximum, long", 5, 2, QStringLiteral("abcdef"), "Value must be no more than 2 characters"},
        {"no bounds", std::nullopt, std::nullopt, QString(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(verdict(StringLengthValidator(c.min, c.max), c.value), QString::fromUtf8(c.expected));
    }
}

TEST(RegexValidator, AnyMatchSufficesAndTheRejectionNamesThePattern)
{
    struct Case {
        const char* pattern;
        QString value;
        bool valid;
    };
    // A pattern may match anywhere in the value unless it is anchored: "\\d+" finds "123" inside
    // "abc123def", but "^\\d+$" rejects it. On an empty value, "x*" matches zero characters and
    // passes, while "x+" fails. "\\p{Lu}" passes because of the uppercase É.
    const std::vector<Case> cases{
        {"\\d+", QStringLiteral("abc123def"), true},
        {"^\\d+$", QStringLiteral("abc123def"), false},
        {"^\\d+$", QStringLiteral("123"), true},
        {"x*", QString(), true},
        {"x+", QString(), false},
        {"\\p{Lu}", QStringLiteral("\u00e9\u00c9"), true},
        {"^.$", QStringLiteral("\U0001F600"), true},  // a code point, not a UTF-16 unit
        {"(?i)^hello$", QStringLiteral("HeLLo"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        // Built inside the loop because each row has its own pattern. A pattern that fails to
        // compile would throw here, which the next test covers.
        const RegexValidator validator(QString::fromUtf8(c.pattern));
        const auto error = validator.validate(c.value);
        // !error is true exactly when validation succeeded, so it compares directly with the
        // expected flag.
        EXPECT_EQ(!error, c.valid);
        if (error) {
            EXPECT_EQ(error->localizedDescription(), QStringLiteral("Invalid format. Expected: ") + QString::fromUtf8(c.pattern));
        }
    }
}

TEST(RegexValidator, APatternThatDoesNotCompileMakesNoValidator)
{
    // The constructor throws RegularExpressionError instead of returning, so FAIL() runs only if
    // construction succeeded. The error keeps the pattern as given plus a code naming the
    // unmatched parenthesis.
    try {
        RegexValidator validator(QStringLiteral("(abc"));
        FAIL() << "compiled";
    } catch (const RegularExpressionError& error) {
        EXPECT_EQ(error.pattern(), QStringLiteral("(abc"));
        EXPECT_EQ(error.code(), QStringLiteral("U_REGEX_MISMATCHED_PAREN"));
    }
    // A character class whose range runs backwards is also refused at construction.
    EXPECT_THROW(RegexValidator(QStringLiteral("[z-a]")), RegularExpressionError);
}

TEST(Validators, RequiredCustomNoValidationAndComposite)
{
    // RequiredValidator rejects only an absent optional; a present but empty QString passes.
    EXPECT_EQ(verdict(RequiredValidator<QString>(), std::optional<QString>()), QStringLiteral("Value is required"));
    EXPECT_EQ(verdict(RequiredValidator<QString>(), std::optional<QString>(QString())), QString());
    EXPECT_EQ(verdict(NoValidation<int>(), 1), QString());

    int customCalls = 0;
    // The lambda counts its calls, so the test can see whether the composite ever reached it.
    const CustomValidator<std::optional<QString>> custom([&](const std::optional<QString>& v) -> std::optional<SettingsValidationError> {
        ++customCalls;
        if (v == QStringLiteral("bad"))
            return SettingsValidationError::custom(QString());
        return std::nullopt;
    });
    const CompositeValidator<std::optional<QString>> composite(RequiredValidator<QString>(), custom);
    // Required is listed first, so nullopt yields exactly the required() error and the custom part
    // is never called.
    EXPECT_EQ(composite.validate(std::nullopt), SettingsValidationError::required());
    EXPECT_EQ(customCalls, 0);  // the first error ends the run
    const auto bad = composite.validate(QStringLiteral("bad"));
    ASSERT_TRUE(bad);
    // The empty message makes the description indistinguishable from success in text, so the kind
    // is what identifies the failure.
    EXPECT_EQ(bad->kind(), SettingsValidationError::Kind::Custom);
    EXPECT_EQ(bad->localizedDescription(), QString());  // an empty message is an empty description
    // "good" passes both parts. An empty CompositeValidator accepts any value, as 42 shows.
    EXPECT_FALSE(composite.validate(QStringLiteral("good")));
    EXPECT_FALSE(CompositeValidator<int>().validate(42));
}

TEST(ValidatorBuilder, PartsAreConcatenatedInOrderAndAbsentOptionalPartsAddNothing)
{
    QStringList calls;
    // Each step appends its name to calls and always passes, so calls records the order in which
    // the composite ran its parts.
    auto step = [&calls](const QString& name) {
        return CustomValidator<int>([&calls, name](int) -> std::optional<SettingsValidationError> {
            calls.append(name);
            return std::nullopt;
        });
    };
    const std::optional<CustomValidator<int>> absent;
    const std::optional<CustomValidator<int>> present = step(QStringLiteral("optional"));
    const bool flag = true;
    // The composite flattens its arguments: "first" counts as one, the vector as two, absent as
    // none, present as one and the buildEither result as one, giving 1 + 2 + 0 + 1 + 1 = 5
    // validators. Because flag is true, only the "then" branch is built and "else" never runs.
    const CompositeValidator<int> composite(step(QStringLiteral("first")),
                                           std::vector<AnyValidator<int>>{step(QStringLiteral("a")), step(QStringLiteral("b"))},
                                           absent, present,
                                           flag ? ValidatorBuilder<int>::buildEither({step(QStringLiteral("then"))})
                                                : ValidatorBuilder<int>::buildEither({step(QStringLiteral("else"))}));
    EXPECT_EQ(composite.validators().size(), 5u);
    // No step fails, so all five run in argument order.
    composite.validate(0);
    EXPECT_EQ(calls, (QStringList{QStringLiteral("first"), QStringLiteral("a"), QStringLiteral("b"),
                                  QStringLiteral("optional"), QStringLiteral("then")}));
}

}  // namespace
