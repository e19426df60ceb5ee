#pragma once

#include <QDebug>
#include <QString>

#include <any>
#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "SettingsKit/BlockBuilder.h"
#include "SettingsKit/Error.h"

namespace SettingsKit {

// The plain text of a value, as a diagnostic print shows it: integers in
// decimal, text as it is, doubles in their shortest form with a fraction
// ("10.0"), Bools as true or false.
QString plainText(double value);

template <typename T>
QString plainText(const T& value)
{
    if constexpr (std::same_as<T, QString>)
        return value;
    else if constexpr (std::is_convertible_v<const T&, QString>)
        return QString(value);
    else if constexpr (std::same_as<T, bool>)
        return value ? QStringLiteral("true") : QStringLiteral("false");
    else if constexpr (std::integral<T>)
        return QString::number(value);
    else if constexpr (std::floating_point<T>)
        return plainText(static_cast<double>(value));
    else if constexpr (requires { { value.toString() } -> std::convertible_to<QString>; })
        return value.toString();
    else if constexpr (requires(QDebug debug) { debug << value; }) {
        QString text;
        QDebug(&text).noquote().nospace() << value;
        return text;
    } else
        return QStringLiteral("(value)");
}

// Why a value is not acceptable, in a sentence for the user.
class SettingsValidationError : public Error {
public:
    enum class Kind { Custom, OutOfRange, InvalidFormat, TooShort, TooLong, Required };

    static SettingsValidationError custom(const QString& message);
    template <typename T>
    static SettingsValidationError outOfRange(const std::optional<T>& min, const std::optional<T>& max);
    static SettingsValidationError invalidFormat(const QString& expected);
    static SettingsValidationError tooShort(int minLength);
    static SettingsValidationError tooLong(int maxLength);
    static SettingsValidationError required();

    Kind kind() const { return kind_; }
    // The payload of each kind; the others are empty.
    const QString& message() const { return text_; }   // custom
    const QString& expected() const { return text_; }  // invalidFormat
    int minLength() const { return length_; }          // tooShort
    int maxLength() const { return length_; }          // tooLong
    // outOfRange: the bounds (an empty std::any when absent) and their texts.
    const std::any& min() const { return min_; }
    const std::any& max() const { return max_; }
    const std::optional<QString>& minText() const { return minText_; }
    const std::optional<QString>& maxText() const { return maxText_; }

    // Equal kind and payload (bounds compare by their text).
    friend bool operator==(const SettingsValidationError& a, const SettingsValidationError& b)
    {
        return a.kind_ == b.kind_ && a.text_ == b.text_ && a.length_ == b.length_ && a.minText_ == b.minText_
            && a.maxText_ == b.maxText_;
    }

private:
    SettingsValidationError(Kind kind, QString description) : Error(std::move(description)), kind_(kind) {}
    static QString outOfRangeDescription(const std::optional<QString>& min, const std::optional<QString>& max);

    Kind kind_;
    QString text_;
    int length_ = 0;
    std::any min_;
    std::any max_;
    std::optional<QString> minText_;
    std::optional<QString> maxText_;
};

template <typename T>
SettingsValidationError SettingsValidationError::outOfRange(const std::optional<T>& min, const std::optional<T>& max)
{
    const std::optional<QString> minText = min ? std::optional(plainText(*min)) : std::nullopt;
    const std::optional<QString> maxText = max ? std::optional(plainText(*max)) : std::nullopt;
    SettingsValidationError error(Kind::OutOfRange, outOfRangeDescription(minText, maxText));
    if (min)
        error.min_ = *min;
    if (max)
        error.max_ = *max;
    error.minText_ = minText;
    error.maxText_ = maxText;
    return error;
}

// A validator of values of type `V::Value`: validate() returns the reason a
// value is not acceptable, or nothing when it is.
template <typename V>
concept SettingsValidator = requires(const V& validator, const typename V::Value& value) {
    { validator.validate(value) } -> std::same_as<std::optional<SettingsValidationError>>;
};

// Any validator of `T`, so validators of different kinds fit in one list.
template <typename T>
class AnyValidator {
public:
    using Value = T;

    template <SettingsValidator V>
        requires std::same_as<typename V::Value, T> && (!std::same_as<std::remove_cvref_t<V>, AnyValidator>)
    AnyValidator(V validator)  // NOLINT: implicit, as a list element
        : validate_([validator = std::move(validator)](const T& value) { return validator.validate(value); })
    {
    }

    std::optional<SettingsValidationError> validate(const T& value) const { return validate_(value); }

private:
    std::function<std::optional<SettingsValidationError>(const T&)> validate_;
};

// Accepts every value.
template <typename T>
struct NoValidation {
    using Value = T;
    std::optional<SettingsValidationError> validate(const T&) const { return std::nullopt; }
};

// Asks a function.
template <typename T>
class CustomValidator {
public:
    using Value = T;
    using Closure = std::function<std::optional<SettingsValidationError>(const T&)>;

    explicit CustomValidator(Closure validationClosure) : validationClosure_(std::move(validationClosure)) {}

    std::optional<SettingsValidationError> validate(const T& value) const { return validationClosure_(value); }

private:
    Closure validationClosure_;
};

// Both ends included. A reversed range is a caller's mistake: building one
// throws std::invalid_argument.
template <std::totally_ordered T>
struct ClosedRange {
    ClosedRange(T lowerBound, T upperBound) : lowerBound(std::move(lowerBound)), upperBound(std::move(upperBound))
    {
        if (this->upperBound < this->lowerBound)
            throw std::invalid_argument("Range requires lowerBound <= upperBound");
    }
    bool contains(const T& value) const { return !(value < lowerBound) && !(upperBound < value); }

    T lowerBound;
    T upperBound;
};

// Accepts values inside a closed range, or not below a minimum and not above
// a maximum; the error names every bound that is set.
template <std::totally_ordered T>
class RangeValidator {
public:
    using Value = T;

    explicit RangeValidator(ClosedRange<T> range) : range_(std::move(range)) {}
    RangeValidator(std::optional<T> min, std::optional<T> max) : min_(std::move(min)), max_(std::move(max)) {}

    const std::optional<ClosedRange<T>>& range() const { return range_; }
    const std::optional<T>& min() const { return min_; }
    const std::optional<T>& max() const { return max_; }

    std::optional<SettingsValidationError> validate(const T& value) const
    {
        if (range_) {
            if (range_->contains(value))
                return std::nullopt;
            return SettingsValidationError::outOfRange<T>(range_->lowerBound, range_->upperBound);
        }
        if ((min_ && value < *min_) || (max_ && value > *max_))
            return SettingsValidationError::outOfRange<T>(min_, max_);
        return std::nullopt;
    }

private:
    std::optional<ClosedRange<T>> range_;
    std::optional<T> min_;
    std::optional<T> max_;
};

// The regular-expression engine refused a pattern.
class RegularExpressionError : public Error {
public:
    RegularExpressionError(QString pattern, QString code, int offset);

    const QString& pattern() const { return pattern_; }
    // The engine's error name, such as "U_REGEX_MISMATCHED_PAREN".
    const QString& code() const { return code_; }
    // Where in the pattern (UTF-16 code units), or -1 when unknown.
    int offset() const { return offset_; }

private:
    QString pattern_;
    QString code_;
    int offset_;
};

// Accepts text that contains a match of the pattern anywhere; a pattern must
// anchor itself to demand a whole-text match. ICU syntax, no options.
class RegexValidator {
public:
    using Value = QString;

    // Throws RegularExpressionError when the pattern does not compile.
    explicit RegexValidator(const QString& pattern);
    ~RegexValidator();
    RegexValidator(const RegexValidator&);
    RegexValidator& operator=(const RegexValidator&);

    const QString& pattern() const { return pattern_; }

    std::optional<SettingsValidationError> validate(const QString& value) const;

private:
    struct Compiled;
    std::shared_ptr<const Compiled> regex_;
    QString pattern_;
};

// Accepts any present value.
template <typename Wrapped>
struct RequiredValidator {
    using Value = std::optional<Wrapped>;
    std::optional<SettingsValidationError> validate(const Value& value) const
    {
        if (!value)
            return SettingsValidationError::required();
        return std::nullopt;
    }
};

// Bounds the length of a text, counted in user-perceived characters (one
// emoji is one character).
class StringLengthValidator {
public:
    using Value = QString;

    StringLengthValidator(std::optional<int> minLength, std::optional<int> maxLength)
        : minLength_(minLength), maxLength_(maxLength)
    {
    }

    const std::optional<int>& minLength() const { return minLength_; }
    const std::optional<int>& maxLength() const { return maxLength_; }

    std::optional<SettingsValidationError> validate(const QString& value) const;

    // The number of user-perceived characters (grapheme clusters).
    static qsizetype characterCount(const QString& text);

private:
    std::optional<int> minLength_;
    std::optional<int> maxLength_;
};

// Assembles a list of validators from parts written in order: a validator,
// a list of validators, or an optional part (an absent one adds nothing).
template <typename T>
struct ValidatorBuilder : detail::BlockBuilder<ValidatorBuilder<T>, std::vector<AnyValidator<T>>> {
    using Component = std::vector<AnyValidator<T>>;

    template <SettingsValidator V>
    static Component buildExpression(V validator)
    {
        return {AnyValidator<T>(std::move(validator))};
    }
    static Component buildExpression(Component component) { return component; }
};

// Runs its validators in order and returns the first error; an empty list
// accepts everything.
template <typename T>
class CompositeValidator {
public:
    using Value = T;

    explicit CompositeValidator(std::vector<AnyValidator<T>> validators) : validators_(std::move(validators)) {}
    // The parts of a builder block: CompositeValidator<T>(RequiredValidator<X>(), CustomValidator<T>(...)).
    template <typename... Parts>
        requires(sizeof...(Parts) != 1
                 || !(std::same_as<std::remove_cvref_t<Parts>, std::vector<AnyValidator<T>>> || ...))
    explicit CompositeValidator(Parts&&... parts)
        : validators_(ValidatorBuilder<T>::buildBlock(std::forward<Parts>(parts)...))
    {
    }

    const std::vector<AnyValidator<T>>& validators() const { return validators_; }

    std::optional<SettingsValidationError> validate(const T& value) const
    {
        for (const AnyValidator<T>& validator : validators_) {
            if (auto error = validator.validate(value))
                return error;
        }
        return std::nullopt;
    }

private:
    std::vector<AnyValidator<T>> validators_;
};

}  // namespace SettingsKit
