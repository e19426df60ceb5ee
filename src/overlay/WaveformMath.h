#pragma once

#include <chrono>
#include <span>
#include <vector>

// The arithmetic of the live recording waveform: how many bars fit, the level
// history resampled to one value per bar, the live energy and each bar's
// amplitude. Pure functions; the view draws what they give.
namespace ondral::waveform {

inline constexpr int kMinimumBars = 10;
inline constexpr int kMaximumBars = 100;

// floor((width + spacing) / (barWidth + spacing)) within [10, 100]; the
// quotient is clamped before it becomes an integer, and a quotient that is
// not a finite number (no room per bar, an infinite width) gives 10.
int barCount(double width, double barWidth, double barSpacing);

// The newest max(40, min(2 n, 200)) levels resampled to n values: used as they
// are when they already number n, else interpolated, scattered by a fixed
// per-bar factor and shaped (v^1.3 within [0, 0.9]). An empty history gives
// the resting value of the state (0.35 processing, 0.1 recording, else 0.08).
std::vector<float> processedLevels(std::span<const float> levels, int barCount, bool isRecording, bool isProcessing);

// 0.35 while processing; while recording 0.7 x newest^1.5 within [0.1, 0.75]
// (no level counts as 0); else 0.08.
double liveEnergy(std::span<const float> levels, bool isRecording, bool isProcessing);

// Bar `index`'s share of the height range, within [0, 1], at animation `phase`.
double barAmplitude(int index, double level, double phase, double energy, bool isRecording);

// What the phase gains per tick, 30 ticks a second.
inline constexpr std::chrono::milliseconds kPhaseTick{33};
inline double phaseStep(bool isRecording)
{
    return isRecording ? 0.2 : 0.08;
}

}  // namespace ondral::waveform

namespace ondral {

// A host's recent microphone levels, oldest first, of a fixed length. Levels
// are made safe as they enter: not a number counts as 0, the rest is clamped
// to [0, 1].
class LevelHistory {
public:
    explicit LevelHistory(int length);

    static float sanitized(float level);

    // Drops the oldest level and appends `level`.
    void push(float level);
    // Back to all zeros.
    void reset();
    const std::vector<float>& levels() const { return levels_; }

private:
    std::vector<float> levels_;
};

}  // namespace ondral
