#pragma once

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace SettingsKitUI {

// The closed range of values a control offers, both bounds included. Every
// control builds it the same way: bounds given the wrong way round are
// swapped, and a bound that is not a number takes the other bound's value
// (both: zero), so no control meets a reversed range or divides by a NaN span.
template <typename T>
struct ClosedRange {
    T lower;
    T upper;

    constexpr ClosedRange(T a, T b)
    {
        if constexpr (std::is_floating_point_v<T>) {
            if (std::isnan(a))
                a = std::isnan(b) ? T(0) : b;
            if (std::isnan(b))
                b = a;
        }
        lower = std::min(a, b);
        upper = std::max(a, b);
    }

    constexpr bool contains(T value) const { return lower <= value && value <= upper; }
    constexpr T clamped(T value) const { return std::clamp(value, lower, upper); }

    friend constexpr bool operator==(const ClosedRange&, const ClosedRange&) = default;
};

}  // namespace SettingsKitUI
