#include "overlay/WaveformMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace wf = ondral::waveform;
using ondral::LevelHistory;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(WaveformMathTest, BarCountFitsTheWidthWithinTenToAHundred)
{
    struct Case {
        double width, barWidth, spacing;
        int bars;
    };
    const Case cases[] = {
        {0, 3.5, 2.5, 10},        // nothing fits: still ten
        {-50, 3.5, 2.5, 10},      // negative width
        {59.5, 3.5, 2.5, 10},     // exactly ten bars of 6 less one spacing
        {256, 3.5, 2.5, 43},      // floor(258.5 / 6)
        {597.5, 3.5, 2.5, 100},   // exactly a hundred
        {5000, 3.5, 2.5, 100},    // more than a hundred
        {1e300, 3.5, 2.5, 100},   // a quotient far beyond any integer
        {kInf, 3.5, 2.5, 10},     // not a finite quotient
        {kNaN, 3.5, 2.5, 10},
        {100, 0, 0, 10},          // no room per bar: 100 / 0
        {0, 0, 0, 10},            // 0 / 0
        {100, -2.5, 2.5, 10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wf::barCount(c.width, c.barWidth, c.spacing), c.bars) << "width " << c.width << " bar " << c.barWidth;
}

TEST(WaveformMathTest, EmptyHistoryRestsAtTheStatesValue)
{
    EXPECT_TRUE(wf::processedLevels({}, 0, false, false).empty());
    EXPECT_EQ(wf::processedLevels({}, 3, false, false), std::vector<float>(3, 0.08f));
    EXPECT_EQ(wf::processedLevels({}, 3, true, false), std::vector<float>(3, 0.1f));
    EXPECT_EQ(wf::processedLevels({}, 3, true, true), std::vector<float>(3, 0.35f));  // processing is tested first
}

TEST(WaveformMathTest, AHistoryOfExactlyTheBarCountIsUsedRaw)
{
    std::vector<float> levels(12, 0.2f);
    levels.back() = 1.0f;
    EXPECT_EQ(wf::processedLevels(levels, 12, true, false), levels);  // 1.0 stays 1.0, not 0.9
}

TEST(WaveformMathTest, OneLevelGivesEveryBarThatLevelTimesItsFactorShaped)
{
    const std::vector<float> levels{0.5f};
    const std::vector<float> bars = wf::processedLevels(levels, 10, true, false);
    ASSERT_EQ(bars.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        const float factor = static_cast<float>((i * 137) % 100) / 100.0f * 0.3f + 0.85f;
        EXPECT_FLOAT_EQ(bars[static_cast<std::size_t>(i)], std::min(std::pow(0.5f * factor, 1.3f), 0.9f)) << i;
    }
}

TEST(WaveformMathTest, OnlyTheNewestWindowOfLevelsIsResampled)
{
    // 150 levels, 50 bars: the window is 100, so the oldest 50 (all 1.0) are
    // never read and the rest rise from 0 to 0.99 in steps of 0.01.
    std::vector<float> levels(150, 1.0f);
    for (int i = 0; i < 100; ++i)
        levels[static_cast<std::size_t>(50 + i)] = static_cast<float>(i) / 100.0f;
    const std::vector<float> bars = wf::processedLevels(levels, 50, true, false);
    ASSERT_EQ(bars.size(), 50u);
    EXPECT_FLOAT_EQ(bars.front(), 0.0f);  // bar 0 samples the first kept level, 0
    // Bar 49 samples the newest level exactly, with its factor ((49 x 137) mod 100 = 13).
    EXPECT_FLOAT_EQ(bars.back(), std::min(std::pow(0.99f * (0.13f * 0.3f + 0.85f), 1.3f), 0.9f));

    // Bar 1 sits between kept levels 2 and 3 (p = 1 / 49 x 99 = 2.0204...).
    const float p = 1.0f / 49.0f * 99.0f;
    const float interpolated = 0.02f + (p - 2.0f) * (0.03f - 0.02f);
    EXPECT_FLOAT_EQ(bars[1], std::pow(interpolated * (0.37f * 0.3f + 0.85f), 1.3f));
}

TEST(WaveformMathTest, WindowSizeFollowsTheBarCount)
{
    // A history one longer than the window shows whether its oldest level was read.
    struct Case {
        int bars;
        std::size_t window;
    };
    for (const Case c : {Case{10, 40}, Case{50, 100}, Case{100, 200}}) {
        std::vector<float> levels(c.window + 1, 0.0f);
        levels.front() = 1.0f;
        const std::vector<float> bars = wf::processedLevels(levels, c.bars, true, false);
        EXPECT_FLOAT_EQ(bars.front(), 0.0f) << c.bars << " bars read a level outside the window";
        levels.erase(levels.begin() + 1);  // now the 1.0 is the oldest level inside the window
        EXPECT_GT(wf::processedLevels(levels, c.bars, true, false).front(), 0.5f) << c.bars;
    }
}

TEST(WaveformMathTest, LiveEnergyByState)
{
    const std::vector<float> loud{0.0f, 1.0f};  // the newest level counts
    const std::vector<float> quiet{0.01f};
    const std::vector<float> mid{0.5f};
    EXPECT_DOUBLE_EQ(wf::liveEnergy({}, false, false), 0.08);
    EXPECT_DOUBLE_EQ(wf::liveEnergy(loud, true, true), 0.35);
    EXPECT_DOUBLE_EQ(wf::liveEnergy({}, true, false), 0.1);
    EXPECT_DOUBLE_EQ(wf::liveEnergy(quiet, true, false), 0.1);
    EXPECT_DOUBLE_EQ(wf::liveEnergy(mid, true, false), 0.7 * std::pow(0.5, 1.5));
    EXPECT_DOUBLE_EQ(wf::liveEnergy(loud, true, false), 0.7);
}

TEST(WaveformMathTest, AmplitudesStayWithinZeroAndOne)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> level(0.0f, 1.0f);
    std::uniform_real_distribution<double> phase(0.0, 1000.0);
    for (int run = 0; run < 200; ++run) {
        std::vector<float> levels(static_cast<std::size_t>(run % 120));
        for (float& l : levels)
            l = level(random);
        const bool recording = run % 2 == 0, processing = run % 3 == 0;
        const int bars = wf::barCount(run * 3.0, 3.5, 2.5);
        const std::vector<float> processed = wf::processedLevels(levels, bars, recording, processing);
        const double energy = wf::liveEnergy(levels, recording, processing);
        const double p = phase(random);
        for (std::size_t i = 0; i < processed.size(); ++i) {
            const double a = wf::barAmplitude(static_cast<int>(i), processed[i], p, energy, recording);
            ASSERT_GE(a, 0.0);
            ASSERT_LE(a, 1.0);
        }
    }
}

TEST(WaveformMathTest, LevelHistorySanitisesAndShifts)
{
    LevelHistory history(4);
    EXPECT_EQ(history.levels(), std::vector<float>(4, 0.0f));
    for (const float level : {0.5f, std::numeric_limits<float>::quiet_NaN(), -1.0f, 7.0f})
        history.push(level);
    EXPECT_EQ(history.levels(), (std::vector<float>{0.5f, 0.0f, 0.0f, 1.0f}));
    history.push(0.25f);
    EXPECT_EQ(history.levels(), (std::vector<float>{0.0f, 0.0f, 1.0f, 0.25f}));
    history.reset();
    EXPECT_EQ(history.levels(), std::vector<float>(4, 0.0f));
}

}  // namespace
