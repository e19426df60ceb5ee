#pragma once

#include <QString>

namespace ondral {

// The shortest decimal text that reads back as the same double, with ".0"
// for whole numbers (16000 reads "16000.0", 0.44 reads "0.44").
QString shortestDecimalText(double value);
// The same for a single-precision value: the shortest text that reads back
// as the same float (0.1001f reads "0.1001").
QString shortestDecimalText(float value);

// How a figure loses its last digits. A figure shown beside a limit it was
// measured against rounds away from the limit, so that the two never read
// alike: a length under the minimum down, a need up.
enum class Rounding {
    Nearest,
    Down,  // toward minus infinity
    Up,    // toward plus infinity
};

// Like printf "%.<decimals>f", independent of the user's locale. Down and Up
// round the value as its shortest decimal text reads (0.3 is 0.3, not the
// double just below it), so a figure with no more digits stays as it is.
QString fixedDecimalText(double value, int decimals, Rounding rounding = Rounding::Nearest);

// A byte count in the units of 1024 with one decimal ("512 bytes",
// "175.8 kB", "3.5 MB"), independent of the user's locale.
QString dataSizeText(qint64 bytes, Rounding rounding = Rounding::Nearest);

}  // namespace ondral
