/*
 * Implements the out-of-line parts of settings validation: the text of doubles used in error
 * messages, the factories that fill each error kind's payload, and two validators backed by ICU.
 * `RegexValidator` compiles its pattern once in the constructor and throws when it does not
 * compile; copies share the compiled form, and each validation matches on its own clone.
 * `StringLengthValidator` counts grapheme clusters with an ICU character break iterator before
 * comparing them with its bounds.
 */
#include "SettingsKit/SettingsValidation.h"

#include <QLocale>

#include <unicode/ubrk.h>
#include <unicode/uregex.h>
#include <unicode/utypes.h>

#include <cmath>

namespace SettingsKit {

QString plainText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    // The shortest form that reads back as the same double; 10 gives "10", which then becomes
    // "10.0", while 2.5 and 1e+20 are left as they are.
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(u'.') && !text.contains(u'e'))
        text += QStringLiteral(".0");
    return text;
}

SettingsValidationError SettingsValidationError::custom(const QString& message)
{
    SettingsValidationError error(Kind::Custom, message);
    // The payload goes in `text_` so that equality tells two custom errors apart by their message.
    error.text_ = message;
    return error;
}

SettingsValidationError SettingsValidationError::invalidFormat(const QString& expected)
{
    SettingsValidationError error(Kind::InvalidFormat, QStringLiteral("Invalid format. Expected: ") + expected);
    error.text_ = expected;
    return error;
}

SettingsValidationError SettingsValidationError::tooShort(int minLength)
{
    SettingsValidationError error(Kind::TooShort, QStringLiteral("Value must be at least %1 characters").arg(minLength));
    error.length_ = minLength;
    return error;
}

SettingsValidationError SettingsValidationError::tooLong(int maxLength)
{
    SettingsValidationError error(Kind::TooLong,
                                  QStringLiteral("Value must be no more than %1 characters").arg(maxLength));
    error.length_ = maxLength;
    return error;
}

SettingsValidationError SettingsValidationError::required()
{
    // No payload: `text_` stays empty and `length_` stays 0.
    return SettingsValidationError(Kind::Required, QStringLiteral("Value is required"));
}

// Wording depends on which bounds are set; min "1" and max "10" give "Value must be between 1 and
// 10".
QString SettingsValidationError::outOfRangeDescription(const std::optional<QString>& min,
                                                       const std::optional<QString>& max)
{
    if (min && max)
        return QStringLiteral("Value must be between ") + *min + QStringLiteral(" and ") + *max;
    if (min)
        return QStringLiteral("Value must be at least ") + *min;
    if (max)
        return QStringLiteral("Value must be at most ") + *max;
    return QStringLiteral("Value is out of range");
}

// The offset clause appears only for a known offset: 3 gives " at offset 3", and -1 gives nothing.
RegularExpressionError::RegularExpressionError(QString pattern, QString code, int offset)
    : Error(QStringLiteral("The pattern \"%1\" is not a valid regular expression (%2%3)")
                .arg(pattern, code, offset >= 0 ? QStringLiteral(" at offset %1").arg(offset) : QString())),
      pattern_(std::move(pattern)),
      code_(std::move(code)),
      offset_(offset)
{
}

// A compiled pattern. Matching needs state of its own, so each validation
// works on a clone and copies of a validator can run on several threads.
struct RegexValidator::Compiled {
    // Owns the ICU handle and closes it once; copying is deleted, so validator copies share one
    // `Compiled` through the shared pointer.
    explicit Compiled(URegularExpression* regex) : regex(regex) {}
    ~Compiled() { uregex_close(regex); }
    Compiled(const Compiled&) = delete;
    Compiled& operator=(const Compiled&) = delete;

    URegularExpression* regex;
};

RegexValidator::RegexValidator(const QString& pattern) : pattern_(pattern)
{
    UParseError parseError{};
    UErrorCode status = U_ZERO_ERROR;
    // The length is in UTF-16 code units, which is what `QString::size()` counts.
    URegularExpression* regex = uregex_open(reinterpret_cast<const UChar*>(pattern.utf16()), int32_t(pattern.size()),
                                            0, &parseError, &status);
    // A partly opened handle is closed before throwing, and `regex_` is never set for a failed
    // pattern.
    if (U_FAILURE(status)) {
        if (regex)
            uregex_close(regex);
        throw RegularExpressionError(pattern, QString::fromLatin1(u_errorName(status)), parseError.offset);
    }
    regex_ = std::make_shared<const Compiled>(regex);
}

RegexValidator::~RegexValidator() = default;
RegexValidator::RegexValidator(const RegexValidator&) = default;
RegexValidator& RegexValidator::operator=(const RegexValidator&) = default;

std::optional<SettingsValidationError> RegexValidator::validate(const QString& value) const
{
    UErrorCode status = U_ZERO_ERROR;
    // The match state lives in the clone, so the shared compiled pattern is never changed.
    URegularExpression* matcher = uregex_clone(regex_->regex, &status);
    bool found = false;
    if (U_SUCCESS(status)) {
        uregex_setText(matcher, reinterpret_cast<const UChar*>(value.utf16()), int32_t(value.size()), &status);
        // `uregex_find` from 0 accepts a match anywhere; any ICU failure along the way leaves
        // `found` false.
        found = U_SUCCESS(status) && uregex_find(matcher, 0, &status) && U_SUCCESS(status);
    }
    if (matcher)
        uregex_close(matcher);
    // A failed clone is treated like no match and reports `invalidFormat`.
    if (found)
        return std::nullopt;
    return SettingsValidationError::invalidFormat(pattern_);
}

std::optional<SettingsValidationError> StringLengthValidator::validate(const QString& value) const
{
    // The minimum is checked first: with minimum 3, "ab" counts 2 and gives `tooShort(3)`.
    const qsizetype length = characterCount(value);
    if (minLength_ && length < *minLength_)
        return SettingsValidationError::tooShort(*minLength_);
    if (maxLength_ && length > *maxLength_)
        return SettingsValidationError::tooLong(*maxLength_);
    return std::nullopt;
}

qsizetype StringLengthValidator::characterCount(const QString& text)
{
    // Empty text needs no iterator.
    if (text.isEmpty())
        return 0;
    UErrorCode status = U_ZERO_ERROR;
    UBreakIterator* characters = ubrk_open(UBRK_CHARACTER, "", reinterpret_cast<const UChar*>(text.utf16()),
                                           int32_t(text.size()), &status);
    if (U_FAILURE(status)) {
        if (characters)
            ubrk_close(characters);
        // When the iterator cannot open, the count falls back to UTF-16 code units.
        return text.size();
    }
    qsizetype count = 0;
    // Each boundary after the start ends one cluster; "e" followed by a combining accent is 2 code
    // units but yields one boundary, so it counts as 1.
    while (ubrk_next(characters) != UBRK_DONE)
        ++count;
    ubrk_close(characters);
    return count;
}

}  // namespace SettingsKit
