#include "core/NumberText.h"

#include <array>
#include <charconv>
#include <cmath>

namespace ondral {

namespace {

template <typename Number>
QString shortestText(Number value)
{
    std::array<char, 64> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    if (error != std::errc())
        return QString::number(value);
    QString text = QString::fromLatin1(buffer.data(), end - buffer.data());
    // Whole finite numbers in plain notation carry one decimal place.
    if (std::isfinite(value) && !text.contains(u'.') && !text.contains(u'e'))
        text += QStringLiteral(".0");
    return text;
}

}  // namespace

QString shortestDecimalText(double value)
{
    return shortestText(value);
}

QString shortestDecimalText(float value)
{
    return shortestText(value);
}

QString fixedDecimalText(double value, int decimals)
{
    // to_chars ignores the C locale, which Qt sets from the user's environment.
    // QString::number is no substitute: it rounds ties away from zero and drops the sign of -0.
    std::array<char, 400> buffer{};
    const auto [end, error] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, decimals);
    return QString::fromLatin1(buffer.data(), error == std::errc() ? end - buffer.data() : 0);
}

}  // namespace ondral
