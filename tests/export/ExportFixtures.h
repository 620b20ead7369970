#pragma once

// Samples, constants and expectations shared by the writer tests. Every
// sample's values differ from every other's and none is a round binary
// fraction, so a key that lands on the wrong curve, the wrong sample or
// misses the rounding to single precision shows.

#include "CameraTypes.h"

#include <QList>
#include <cstdint>
#include <vector>

namespace fixtures {

// Sample number `index` of a take, carrying time code `count`.
CameraData sample(int index, std::int32_t count);
QList<CameraData> take(const std::vector<std::int32_t> &counts);
// A full-HD camera on a Super 35 sized sensor.
CameraConstants studioConstants();

// FBX time: ticks a second.
constexpr std::int64_t kTicksPerSecond = 46186158000;

// Where each of a take's thirteen curves lives and what it holds, in the
// order the writer adds them.
struct CurveExpectation {
    bool onCamera;        // true: the camera attribute; false: the camera node
    const char *property; // the animated property
    const char *channel;  // "X", "Y", "Z", or nullptr for a single channel
    double (*value)(const CameraData &);
};
const std::vector<CurveExpectation> &takeCurves();

// The linear interpolation of one curve's keys at `seconds` (constant before
// the first and after the last key), keys given as (seconds, value).
double interpolate(const std::vector<std::pair<double, double>> &keys, double seconds);

} // namespace fixtures
