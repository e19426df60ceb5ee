#include "core/NumberText.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <string>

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

QString fixedDecimalText(double value, int decimals, Rounding rounding)
{
    // to_chars ignores the C locale, which Qt sets from the user's environment.
    // QString::number is no substitute: it rounds ties away from zero and drops the sign of -0.
    std::array<char, 400> buffer{};
    if (rounding == Rounding::Nearest || !std::isfinite(value)) {
        const auto [end, error] =
            std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, decimals);
        return QString::fromLatin1(buffer.data(), error == std::errc() ? end - buffer.data() : 0);
    }
    // The digits of the shortest text, cut after `decimals` places.
    const auto [end, error] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(value), std::chars_format::fixed);
    if (error != std::errc())
        return {};
    const std::string shortest(buffer.data(), end);
    const std::size_t point = std::min(shortest.find('.'), shortest.size());
    const std::string fraction = point < shortest.size() ? shortest.substr(point + 1) : std::string();
    const auto places = static_cast<std::size_t>(std::max(decimals, 0));
    const bool cut = fraction.size() > places && fraction.find_first_not_of('0', places) != std::string::npos;
    std::string digits = shortest.substr(0, point) + fraction.substr(0, places);
    digits.resize(point + places, '0');
    // What was cut makes the magnitude one unit of the last place larger
    // when rounding away from zero: up for a positive value, down for a negative one.
    if (cut && (rounding == Rounding::Up) != std::signbit(value)) {
        std::size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '9')
            digits[--i] = '0';
        if (i == 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[i - 1];
    }
    std::string text = digits.substr(0, digits.size() - places);
    if (places > 0)
        text += '.' + digits.substr(digits.size() - places);
    if (std::signbit(value))
        text.insert(text.begin(), '-');
    return QString::fromStdString(text);
}

QString dataSizeText(qint64 bytes, Rounding rounding)
{
    static constexpr std::array<const char*, 6> kUnits{"kB", "MB", "GB", "TB", "PB", "EB"};
    const quint64 magnitude = bytes < 0 ? 0 - static_cast<quint64>(bytes) : static_cast<quint64>(bytes);
    const int power = magnitude == 0 ? 0 : (63 - std::countl_zero(magnitude)) / 10;
    if (power == 0)
        return QString::number(bytes) + QStringLiteral(" bytes");
    // A power of two divides exactly: the rounding sees the true figure.
    const double inUnits = static_cast<double>(bytes) / std::ldexp(1.0, 10 * power);
    return fixedDecimalText(inUnits, 1, rounding) + QLatin1Char(' ') + QLatin1String(kUnits[power - 1]);
}

}  // namespace ondral
