#pragma once

#include "SettingsKitUI/ClosedRange.h"

#include <QList>
#include <QString>

#include <optional>

namespace SettingsKitUI {

// The arithmetic of the sliders (floating-point values) and the stepper
// (integers): value texts, where the thumb stands, which value a pointer
// position gives, and the tick marks. Positions are in logical pixels from
// the leading edge of the track.

// The fraction of `width` a pointer at `x` stands at, clamped to 0...1; a
// result that is not a number (a track without width) counts as 1.
double pointerFraction(double x, double width);

// Where tick i of n is centred on a track `width` wide whose 3-wide thumb
// spans the track: 1.5 + (width - 3) * i / (n - 1); a single tick stands at
// the leading end.
double tickCentre(int index, int count, double width);

namespace slider {

// The minimal slider's track width.
inline constexpr double kMinimalWidth = 180;

// A step snaps only when it is a finite number above zero; any other step
// means a continuous slider.
std::optional<double> usableStep(std::optional<double> step);

// The value with `precision` digits after the decimal point (none when the
// precision is 0 or below) and the unit appended as it is, with no space.
// Always with a full stop, whatever the user's locale.
QString valueText(double value, int precision, const std::optional<QString>& unit);

// (value - lower) / (upper - lower), not clamped; 0 when the bounds are equal
// (or the result is not a number).
double fraction(double value, const ClosedRange<double>& range);

// `value` on the grid of multiples of `step` counted from zero, halves
// rounded away from zero; unchanged without a usable step.
double snapped(double value, std::optional<double> step);

// The value the minimal slider gives a pointer at `x` on a track `width`
// wide: snapped, then clamped into the range; every position gives the lower
// bound when the bounds are equal.
double minimalValueAt(double x, double width, const ClosedRange<double>& range, std::optional<double> step);

// The value the modern slider gives a pointer at `x` on a track `width` wide
// with a thumb `thumbWidth` wide: the thumb's centre can travel from half its
// width to the other end less half its width.
double modernValueAt(double x, double width, double thumbWidth, const ClosedRange<double>& range,
                     std::optional<double> step);

// Where the modern slider's thumb centre stands for `fraction`.
double modernThumbCentre(double fraction, double width, double thumbWidth);

// How many tick marks the minimal slider draws: (upper - lower) / step, cut
// to a whole number, plus one, but none without a usable step and none when
// that count exceeds 20.
int tickCount(const ClosedRange<double>& range, std::optional<double> step);

// The value an arrow key moves to from `value` in `direction` (+1 or -1):
// the next multiple of the step, kept among the multiples inside the range
// (when there are any), or a hundredth of the range further without a step;
// always clamped into the range.
double keyStep(double value, int direction, const ClosedRange<double>& range, std::optional<double> step);

}  // namespace slider

namespace stepper {

// The stepper's track width.
inline constexpr double kTrackWidth = 120;

// A step below 1 steps by 1.
int usableStep(int step);

// The integer in plain digits, then one space and the unit when there is a
// unit (also an empty one).
QString valueText(int value, const std::optional<QString>& unit);

// (value - lower) / (upper - lower) without overflow, not clamped; 0 when the
// bounds are equal.
double fraction(int value, const ClosedRange<int>& range);

// upper - lower + 1 tick marks when that is at most 20, else none.
int tickCount(const ClosedRange<int>& range);

// The value a pointer at `x` on a track `width` wide gives: the whole steps
// from the lower bound below the pointer, clamped into the range.
int valueAt(double x, double width, const ClosedRange<int>& range, int step);

// One step up or down, stopping at the bound; a value already at or beyond
// the bound it moves towards stays as it is.
int incremented(int value, const ClosedRange<int>& range, int step);
int decremented(int value, const ClosedRange<int>& range, int step);

}  // namespace stepper

}  // namespace SettingsKitUI
