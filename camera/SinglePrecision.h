#pragma once

#include <cfloat>
#include <cmath>

// Rounds a double to single precision (to nearest). Written out for values
// beyond the float range, where a plain conversion is undefined behaviour: they
// round to the largest float or to infinity as IEEE rounding would; NaN stays
// NaN. Sample values come from the network, so any double can arrive here.
inline float toSinglePrecision(double value) {
    if (std::isnan(value) || std::fabs(value) <= FLT_MAX)
        return static_cast<float>(value);
    // Half a unit in the last place above FLT_MAX: from here on the nearest float is infinity.
    const double roundsToInfinity = static_cast<double>(FLT_MAX) + std::ldexp(1.0, 103);
    const float magnitude = std::fabs(value) >= roundsToInfinity ? HUGE_VALF : FLT_MAX;
    return std::signbit(value) ? -magnitude : magnitude;
}
