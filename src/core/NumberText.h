#pragma once

#include <QString>

namespace ondral {

// The shortest decimal text that reads back as the same double, with ".0"
// for whole numbers (16000 reads "16000.0", 0.44 reads "0.44").
QString shortestDecimalText(double value);
// The same for a single-precision value: the shortest text that reads back
// as the same float (0.1001f reads "0.1001").
QString shortestDecimalText(float value);

// Like printf "%.<decimals>f", independent of the user's locale.
QString fixedDecimalText(double value, int decimals);

}  // namespace ondral
