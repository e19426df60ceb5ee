#include "SettingsKitUI/TrackMath.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

using namespace SettingsKitUI;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();

}  // namespace

TEST(SliderMath, ValueText)
{
    struct Case {
        double value;
        int precision;
        std::optional<QString> unit;
        const char* text;
    };
    const Case cases[] = {
        {42.6, 0, std::nullopt, "43"},
        {0.75, 2, "%", "0.75%"},
        {42.6, 1, "%", "42.6%"},
        {42.6, 1, " dB", "42.6 dB"},  // a space only when the unit brings it
        {-0.4, 0, std::nullopt, "-0"},
        {2.5, 0, std::nullopt, "2"},  // printf rounds the binary value half to even
        {1.005, 2, std::nullopt, "1.00"},
        {3, -2, "x", "3x"},  // a negative precision counts as none
        {1e20, 0, std::nullopt, "100000000000000000000"},
        {kNaN, 1, std::nullopt, "nan"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(slider::valueText(c.value, c.precision, c.unit), QString::fromUtf8(c.text)) << c.text;
}

TEST(SliderMath, ValueTextIgnoresTheUsersLocale)
{
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    const QLocale qtPrevious;
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(slider::valueText(0.75, 2, std::nullopt), QStringLiteral("0.75"));
    EXPECT_EQ(slider::valueText(1234.5, 1, std::nullopt), QStringLiteral("1234.5"));
    EXPECT_EQ(stepper::valueText(1000, std::nullopt), QStringLiteral("1000"));
    QLocale::setDefault(qtPrevious);
    std::setlocale(LC_ALL, previous.c_str());
    if (!german)
        GTEST_LOG_(INFO) << "no German C locale here; checked under Qt's German locale only";
}

TEST(SliderMath, FractionIsUnclampedAndZeroForEqualBounds)
{
    const ClosedRange<double> r(0, 10);
    EXPECT_DOUBLE_EQ(slider::fraction(5, r), 0.5);
    EXPECT_DOUBLE_EQ(slider::fraction(-5, r), -0.5);
    EXPECT_DOUBLE_EQ(slider::fraction(15, r), 1.5);
    EXPECT_EQ(slider::fraction(3, ClosedRange<double>(3, 3)), 0);
    EXPECT_EQ(slider::fraction(7, ClosedRange<double>(3, 3)), 0);
    EXPECT_EQ(slider::fraction(0, ClosedRange<double>(-kInf, kInf)), 0);  // never NaN
}

TEST(SliderMath, MinimalPointerToValue)
{
    // Track 180 wide; the grid of multiples of the step counts from zero.
    struct Case {
        double x, lower, upper;
        std::optional<double> step;
        double value;
    };
    const Case cases[] = {
        {90, 0, 100, std::nullopt, 50},
        {-20, 0, 100, std::nullopt, 0},
        {400, 0, 100, std::nullopt, 100},
        {0, 1, 10, 2, 2},       // 1 / 2 = 0.5 rounds away from zero
        {90, 1, 10, 2, 6},      // 5.5 / 2 = 2.75
        {180, 1, 10, 2, 10},
        {180, 0, 10, 3, 9},     // the right end gives the highest multiple inside
        {67.5, 0, 1, 0.25, 0.5},  // 0.375 / 0.25 = 1.5 rounds up
        {90, -12, 0, 4, -8},    // -6 / 4 = -1.5: negative halves round away from zero too
        {90, 0, 10, 0, 5},      // a zero step: continuous
        {90, 0, 10, -2, 5},     // a negative step: continuous
        {90, 0, 10, kNaN, 5},   // not a number: continuous
        {90, 0, 10, kInf, 5},   // infinite: continuous
        {45, 4, 4, std::nullopt, 4},  // equal bounds give that value everywhere
        {45, 4, 4, 3, 4},
        {kNaN, 0, 10, std::nullopt, 10},  // a position that is not a number counts as the end
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(slider::minimalValueAt(c.x, slider::kMinimalWidth, {c.lower, c.upper}, c.step), c.value)
            << c.x << " on " << c.lower << "..." << c.upper << " step " << c.step.value_or(-99);
    }
    // A track without width maps every position to the upper bound.
    EXPECT_DOUBLE_EQ(slider::minimalValueAt(0, 0, {0, 10}, std::nullopt), 10);
}

TEST(SliderMath, ModernPointerToValue)
{
    struct Case {
        double x, width, thumb, lower, upper;
        std::optional<double> step;
        double value;
    };
    const Case cases[] = {
        {200, 400, 4, 0, 100, std::nullopt, 50},
        {398, 400, 4, 0, 100, std::nullopt, 100},
        {500, 400, 4, 0, 100, std::nullopt, 100},
        {2, 400, 4, 0, 100, std::nullopt, 0},
        {-5, 400, 4, 0, 100, std::nullopt, 0},
        {0, 400, 4, 1, 10, 2, 2},
        {200, 400, 4, 1, 10, 2, 6},
        {400, 400, 4, 1, 10, 2, 10},
        {400, 400, 4, 0, 10, 3, 9},
        {2 + 0.375 * 396, 400, 4, 0, 1, 0.25, 0.5},
        {60, 120, 3, 0, 100, std::nullopt, 50},  // compact: inset 1.5
        {1, 3, 4, 0, 100, std::nullopt, 0},      // narrower than the thumb: the lower bound
        {1, 4, 4, 0, 100, std::nullopt, 100},    // exactly as wide: the upper bound
        {50, 400, 4, 7, 7, 1, 7},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(slider::modernValueAt(c.x, c.width, c.thumb, {c.lower, c.upper}, c.step), c.value)
            << c.x << " of " << c.width;
    }
    EXPECT_DOUBLE_EQ(slider::modernThumbCentre(0, 400, 4), 2);
    EXPECT_DOUBLE_EQ(slider::modernThumbCentre(1, 400, 4), 398);
    EXPECT_DOUBLE_EQ(slider::modernThumbCentre(-0.1, 400, 4), 2 - 39.6);  // below the range: beyond the end
}

TEST(SliderMath, TickCountAndPositions)
{
    struct Case {
        double lower, upper;
        std::optional<double> step;
        int count;
    };
    const Case cases[] = {
        {0, 1, 0.25, 5},  {0, 100, 1, 0},  {0, 19, 1, 20},  {0, 19.5, 1, 20}, {0, 20, 1, 0},
        {1, 10, 2, 5},    {0, 1, 5, 1},    {0, 10, std::nullopt, 0}, {0, 10, 0, 0}, {0, 10, -1, 0},
        {0, 10, kNaN, 0}, {0, 10, kInf, 0}, {0, 1e300, 1e-300, 0},  // a quotient beyond any integer: none
        {5, 5, 1, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(slider::tickCount({c.lower, c.upper}, c.step), c.count) << c.lower << "..." << c.upper;

    EXPECT_DOUBLE_EQ(tickCentre(0, 5, 180), 1.5);
    EXPECT_DOUBLE_EQ(tickCentre(4, 5, 180), 178.5);
    EXPECT_DOUBLE_EQ(tickCentre(2, 5, 180), 90);
    EXPECT_DOUBLE_EQ(tickCentre(0, 1, 180), 1.5);  // a single tick at the leading end
}

TEST(SliderMath, KeyStepsFollowTheGridInsideTheRange)
{
    struct Case {
        double value;
        int direction;
        double lower, upper;
        std::optional<double> step;
        double next;
    };
    const Case cases[] = {
        {1, +1, 1, 10, 2, 2},   {2, +1, 1, 10, 2, 4},     {2, -1, 1, 10, 2, 2},  // 0 is outside; 2 is the lowest
        {9, +1, 0, 10, 3, 9},   {0.3, +1, 0, 1, 0.1, 0.4}, {0.3, -1, 0, 1, 0.1, 0.2},
        {15, -1, 0, 10, 3, 9},  // from outside the range to the nearest multiple inside
        {50, +1, 0, 100, std::nullopt, 51}, {100, +1, 0, 100, std::nullopt, 100},
        {1.2, +1, 1, 1.5, 2, 1.5},  // no multiple inside: clamped
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(slider::keyStep(c.value, c.direction, {c.lower, c.upper}, c.step), c.next, 1e-12)
            << c.value << (c.direction > 0 ? " up" : " down");
    }
}

TEST(StepperMath, ValueText)
{
    const std::tuple<int, std::optional<QString>, const char*> cases[] = {
        {42, "px", "42 px"}, {42, std::nullopt, "42"}, {42, "", "42 "}, {5, "ms", "5 ms"},
        {-3, std::nullopt, "-3"}, {1000, std::nullopt, "1000"}, {kIntMin, std::nullopt, "-2147483648"},
    };
    for (const auto& [value, unit, text] : cases)
        EXPECT_EQ(stepper::valueText(value, unit), QString::fromUtf8(text)) << text;
}

TEST(StepperMath, PointerToValueSnapsDownFromTheLowerBound)
{
    struct Case {
        double x;
        int lower, upper, step, value;
    };
    const Case cases[] = {
        {60, 0, 100, 10, 50},  {119, 0, 100, 1, 99},  {120, 0, 10, 3, 9},   {-30, 0, 10, 3, 0},
        {500, 0, 10, 3, 9},    {60, 1, 10, 4, 5},      // 4.5 steps of 4 from 1: 1 + 4
        {60, 0, 10, 0, 5},     {60, 0, 10, -7, 5},     // a step below 1 steps by 1
        {60, 3, 3, 1, 3},
        {120, kIntMin, kIntMax, 1, kIntMax},  {0, kIntMin, kIntMax, 1, kIntMin},
        {60, kIntMin, kIntMax, kIntMax, -1},  // half-way over the whole int range: one huge step from the bottom
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stepper::valueAt(c.x, stepper::kTrackWidth, {c.lower, c.upper}, c.step), c.value)
            << c.x << " on " << c.lower << "..." << c.upper << " step " << c.step;
    }
}

TEST(StepperMath, StepsStopAtTheBoundsWithoutOverflow)
{
    struct Case {
        int value, lower, upper, step, up, down;
    };
    const Case cases[] = {
        {9, 0, 10, 3, 10, 6},  {1, 0, 10, 3, 4, 0},  {0, 0, 10, 1, 1, 0},  {10, 0, 10, 1, 10, 9},
        {5, 0, 10, 0, 6, 4},   {5, 0, 10, -3, 6, 4},  // a step below 1 steps by 1, never the wrong way
        {15, 0, 10, 1, 15, 14}, {-5, 0, 10, 1, -4, -5},  // outside the range: only towards it
        {kIntMax - 1, 0, kIntMax, kIntMax, kIntMax, 0},
        {kIntMin + 1, kIntMin, 0, kIntMax, kIntMin + kIntMax + 1, kIntMin},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stepper::incremented(c.value, {c.lower, c.upper}, c.step), c.up) << c.value;
        EXPECT_EQ(stepper::decremented(c.value, {c.lower, c.upper}, c.step), c.down) << c.value;
    }
}

TEST(StepperMath, TicksAndFraction)
{
    EXPECT_EQ(stepper::tickCount({1, 5}), 5);
    EXPECT_EQ(stepper::tickCount({0, 19}), 20);
    EXPECT_EQ(stepper::tickCount({0, 20}), 0);
    EXPECT_EQ(stepper::tickCount({4, 4}), 1);
    EXPECT_EQ(stepper::tickCount({kIntMin, kIntMax}), 0);
    EXPECT_DOUBLE_EQ(stepper::fraction(5, {0, 10}), 0.5);
    EXPECT_DOUBLE_EQ(stepper::fraction(-5, {0, 10}), -0.5);
    EXPECT_EQ(stepper::fraction(4, {4, 4}), 0);
    EXPECT_DOUBLE_EQ(stepper::fraction(kIntMax, {kIntMin, kIntMax}), 1);
}
