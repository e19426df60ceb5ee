#pragma once

#include <QJsonObject>
#include <QString>

#include <compare>
#include <stdexcept>

namespace ondral {

// Why a length of time was refused.
class DurationError : public std::runtime_error {
public:
    enum class Code { ExceedsMaximum, NegativeValue, NegativeResult };

    static DurationError exceedsMaximum(double maximumSeconds);
    static DurationError negativeValue();
    static DurationError negativeResult();

    Code code() const { return code_; }
    // The maximum of ExceedsMaximum, in seconds.
    double maximumSeconds() const { return maximumSeconds_; }
    QString errorDescription() const { return QString::fromUtf8(what()); }

private:
    DurationError(Code code, const QString& description, double maximumSeconds = 0.0);
    Code code_;
    double maximumSeconds_;
};

// A length of time in seconds, at most an hour.
class Duration {
public:
    static constexpr double kMaximumSeconds = 3600.0;

    // Throws DurationError for a negative or not-a-number value and for more than the maximum.
    explicit Duration(double seconds);
    // Without validation, as decoding does.
    static Duration unchecked(double seconds);

    double seconds() const { return seconds_; }

    friend bool operator==(const Duration& a, const Duration& b) { return a.seconds_ == b.seconds_; }
    friend std::partial_ordering operator<=>(const Duration& a, const Duration& b) { return a.seconds_ <=> b.seconds_; }

    // {"seconds": number}
    QJsonObject toJson() const;
    // Throws DecodingError; runs no validation.
    static Duration fromJson(const QJsonObject& object);

private:
    struct Unchecked {};
    Duration(double seconds, Unchecked) : seconds_(seconds) {}
    double seconds_ = 0.0;
};

size_t qHash(const Duration& duration, size_t seed = 0);

}  // namespace ondral
