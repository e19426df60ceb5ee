/*
 * Computes the numbers behind the sliders and the stepper: which value a pointer position gives,
 * where the thumb and the tick marks stand, how far a key moves the value, and the value text. Two
 * helpers serve both controls, then come slider functions on doubles, which snap to a grid of step
 * multiples counted from zero, and stepper functions on ints. The stepper functions widen to
 * qint64 so that differences between int bounds cannot overflow. Every function is pure, and
 * callers pass the width, range and step on each call.
 */
#include "SettingsKitUI/TrackMath.h"

#include <charconv>
#include <cmath>
#include <string>

namespace SettingsKitUI {

double pointerFraction(double x, double width)
{
    // Example: x 45 on a width of 180 gives 0.25. A width of 0 with x 0 gives NaN, which counts as
    // 1, and with x above 0 gives infinity, which the clamp turns into 1.
    const double f = x / width;
    if (std::isnan(f))
        return 1;
    return std::clamp(f, 0.0, 1.0);
}

double tickCentre(int index, int count, double width)
{
    if (count <= 1)
        return 1.5;
    // Example: width 180, five ticks, index 2 gives 1.5 + 177 * 2 / 4 = 90. The ticks line up with
    // the thumb's centre, which stands at 1.5 + (width - 3) * fraction.
    return 1.5 + (width - 3) * index / (count - 1);
}

namespace slider {

namespace {

// The nearest value of the range to `value`; a value that is not a number
// (an infinite range) gives the lower bound.
double clampedInto(double value, const ClosedRange<double>& range)
{
    if (std::isnan(value))
        return range.lower;
    return range.clamped(value);
}

}  // namespace

std::optional<double> usableStep(std::optional<double> step)
{
    if (step && std::isfinite(*step) && *step > 0)
        return step;
    return std::nullopt;
}

QString valueText(double value, int precision, const std::optional<QString>& unit)
{
    // printf's "%.Nf" in the C locale: digits, full stop, rounding to nearest.
    precision = std::clamp(precision, 0, 100);
    // The largest finite double has 309 integer digits, so 400 characters plus the precision leave
    // room for the sign, the point and every fractional digit.
    std::string buffer(std::size_t(400 + precision), '\0');
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, precision);
    // to_chars writes only ASCII, so Latin-1 decoding keeps it as it is. Example: 3.14159 at
    // precision 2 with unit "px" gives "3.14px".
    QString text = QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
    if (unit)
        text += *unit;
    return text;
}

double fraction(double value, const ClosedRange<double>& range)
{
    const double span = range.upper - range.lower;
    // Example: range 0...200 and value 50 give 0.25. A value outside the range gives a result
    // below 0 or above 1.
    const double f = span == 0 ? 0 : (value - range.lower) / span;
    return std::isnan(f) ? 0 : f;
}

double snapped(double value, std::optional<double> step)
{
    step = usableStep(step);
    if (!step)
        return value;
    // Example: value 0.37 and step 0.25 give 1.48 steps, which round to 1, so the result is 0.25.
    // An infinite value or a tiny step makes the quotient non-finite, and the value is then kept.
    const double steps = value / *step;
    if (!std::isfinite(steps))
        return value;
    return std::round(steps) * *step;  // std::round takes halves away from zero
}

double minimalValueAt(double x, double width, const ClosedRange<double>& range, std::optional<double> step)
{
    // Maps the whole track width linearly onto the range. Snapping comes before clamping, so a
    // grid point just outside the range is pulled back to the bound.
    const double raw = range.lower + pointerFraction(x, width) * (range.upper - range.lower);
    return clampedInto(snapped(raw, step), range);
}

double modernValueAt(double x, double width, double thumbWidth, const ClosedRange<double>& range,
                     std::optional<double> step)
{
    // The thumb's centre can only travel between the two insets. Example: width 200 and thumbWidth
    // 20 give an inset of 10 and a usable length of 180, so x 5 is held at 10 (fraction 0) and x
    // 100 gives 90 / 180 = 0.5.
    const double inset = thumbWidth / 2;
    const double usable = width - 2 * inset;
    const double at = std::max(inset, std::min(x, width - inset));
    double f = (at - inset) / usable;
    // A zero usable length with the pointer at the inset gives 0 / 0, which counts as 1, as in
    // pointerFraction.
    f = std::isnan(f) ? 1 : std::clamp(f, 0.0, 1.0);
    const double value = f * (range.upper - range.lower) + range.lower;
    return clampedInto(snapped(value, step), range);
}

double modernThumbCentre(double fraction, double width, double thumbWidth)
{
    // The inverse of modernValueAt's mapping: fraction 0.5 with width 200 and thumbWidth 20 gives
    // 10 + 0.5 * 180 = 100.
    return thumbWidth / 2 + fraction * (width - thumbWidth);
}

int tickCount(const ClosedRange<double>& range, std::optional<double> step)
{
    step = usableStep(step);
    if (!step)
        return 0;
    // Example: range 0...1 with step 0.1 gives a quotient of 10, so 11 ticks. A quotient of 19.9
    // gives 20 ticks, and a quotient of 20 gives none.
    const double quotient = (range.upper - range.lower) / *step;
    // Compared before any conversion: a huge or infinite quotient draws nothing.
    if (!(quotient >= 0) || quotient >= 20)
        return 0;
    // The quotient is checked to lie in 0...20 at this point, so the cast cannot overflow.
    return static_cast<int>(quotient) + 1;
}

double keyStep(double value, int direction, const ClosedRange<double>& range, std::optional<double> step)
{
    step = usableStep(step);
    if (!step)
        return clampedInto(value + direction * (range.upper - range.lower) / 100, range);
    // How many steps from zero a value is; one on the grid but for rounding counts as on it.
    const auto steps = [s = *step](double v) {
        const double n = v / s;
        // Example: 0.3 / 0.1 is 2.9999999999999996, which counts as 3. Moving up then goes to 4 *
        // 0.1 = 0.4. Without this tolerance, floor + 1 would land back on 0.3 and the key would
        // not move the value.
        return std::abs(n - std::round(n)) < 1e-9 ? std::round(n) : n;
    };
    const double n = steps(value);
    const double next = (direction > 0 ? std::floor(n) + 1 : std::ceil(n) - 1) * *step;
    // The grid multiples inside the range. Example: range 0.05...0.95 with step 0.1 gives lowest
    // 0.1 and highest 0.9.
    const double lowest = std::ceil(steps(range.lower)) * *step;
    const double highest = std::floor(steps(range.upper)) * *step;
    // When the range holds no multiple, lowest ends up above highest (range 0.02...0.08 with step
    // 0.1 gives 0.1 and 0), so the next multiple is only clamped into the range.
    if (!(lowest <= highest))
        return clampedInto(next, range);
    return clampedInto(std::clamp(next, lowest, highest), range);
}

}  // namespace slider

namespace stepper {

int usableStep(int step)
{
    // Example: a step of 0 or -5 becomes 1.
    return std::max(step, 1);
}

QString valueText(int value, const std::optional<QString>& unit)
{
    QString text = QString::number(value);
    // An empty unit still adds the space, so the text then ends in a space.
    if (unit)
        text += QLatin1Char(' ') + *unit;
    return text;
}

double fraction(int value, const ClosedRange<int>& range)
{
    // Example: INT_MIN...INT_MAX spans 2^32 - 1, which overflows in int but fits in qint64.
    const qint64 span = qint64(range.upper) - range.lower;
    if (span == 0)
        return 0;
    return static_cast<double>(qint64(value) - range.lower) / static_cast<double>(span);
}

int tickCount(const ClosedRange<int>& range)
{
    // Example: range 1...10 gives 10 ticks, and range 0...20 gives 21, so none are drawn.
    const qint64 count = qint64(range.upper) - range.lower + 1;
    return count <= 20 ? static_cast<int>(count) : 0;
}

int valueAt(double x, double width, const ClosedRange<int>& range, int step)
{
    const qint64 span = qint64(range.upper) - range.lower;
    // Example: range 0...10, width 120, x 80 and step 3 give a fraction of 0.667, an offset of
    // 6.67 truncated to 6, and 6 / 3 * 3 = 6 above the lower bound.
    const auto offset = static_cast<qint64>(pointerFraction(x, width) * static_cast<double>(span));  // truncates
    const qint64 grid = usableStep(step);
    const qint64 value = range.lower + offset / grid * grid;
    return static_cast<int>(std::clamp<qint64>(value, range.lower, range.upper));
}

int incremented(int value, const ClosedRange<int>& range, int step)
{
    // A value above the upper bound is kept as it is and is not pulled back into the range.
    if (value >= range.upper)
        return value;
    // The sum is taken in qint64, so a value near INT_MAX plus the step cannot wrap before the
    // min.
    return static_cast<int>(std::min<qint64>(qint64(value) + usableStep(step), range.upper));
}

int decremented(int value, const ClosedRange<int>& range, int step)
{
    if (value <= range.lower)
        return value;
    // The difference is taken in qint64 for the same reason as the sum in incremented.
    return static_cast<int>(std::max<qint64>(qint64(value) - usableStep(step), range.lower));
}

}  // namespace stepper

}  // namespace SettingsKitUI
