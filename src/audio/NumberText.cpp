/*
 * Formats doubles as text with std::to_chars, independent of the locale. When formatting fails,
 * the text is empty rather than part of the buffer.
 */
#include "audio/NumberText.h"

#include <array>
#include <charconv>
#include <cmath>

namespace ondral {

QString shortestDecimalText(double value)
{
    std::array<char, 64> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    QString text = QString::fromLatin1(buffer.data(), error == std::errc() ? end - buffer.data() : 0);
    // Keeps whole numbers recognisable as decimals: 3.0 formats as "3" and becomes "3.0", while
    // "1e+20" and "inf" stay as they are.
    if (std::isfinite(value) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

QString fixedDecimalText(double value, int decimals)
{
    // to_chars ignores the C locale, which Qt sets from the user's environment.
    std::array<char, 400> buffer{};
    const auto [end, error] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, decimals);
    return QString::fromLatin1(buffer.data(), error == std::errc() ? end - buffer.data() : 0);
}

}  // namespace ondral
