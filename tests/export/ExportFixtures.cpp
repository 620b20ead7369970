/*
 * Builds fixed test data. Each field of a sample is linear in the sample's index with its own
 * step, and take pairs consecutive indices with the time codes given. takeCurves says which sample
 * field each curve must hold. interpolate gives the value a curve is expected to have between its
 * keys.
 */
#include "ExportFixtures.h"

namespace fixtures {

CameraData sample(int index, std::int32_t count) {
    CameraData s;
    // For example, sample 2 has x = 0.1 + 0.5 = 0.6, yaw = 16 and roll = 33.
    s.x = 0.1 + 0.25 * index;
    s.y = 1.7 - 0.5 * index;
    s.z = -2.3 + 0.125 * index;
    s.yaw = 10.0 + 3.0 * index;
    s.pitch = 20.0 - 2.0 * index;
    s.roll = 30.0 + 1.5 * index;
    s.focalLength = 35.1 + 0.7 * index;
    s.focusDistance = 2.2 + 0.3 * index;
    s.distortionK1 = 0.011 + 0.002 * index;
    s.distortionK2 = -0.0031 + 0.0005 * index;
    s.centerShiftX = 0.1 + 0.05 * index;
    s.centerShiftY = -0.2 + 0.03 * index;
    // The time code does not depend on the index, so a test may give any sequence of time codes.
    s.timecodeFrames = count;
    return s;
}

QList<CameraData> take(const std::vector<std::int32_t> &counts) {
    QList<CameraData> samples;
    // Indices follow list position: counts {1000, 1005} give samples 0 and 1 with those time
    // codes.
    for (size_t i = 0; i < counts.size(); ++i)
        samples.append(sample(int(i), counts[i]));
    return samples;
}

CameraConstants studioConstants() {
    CameraConstants c;
    c.imageWidth = 1920;
    c.imageHeight = 1080;
    c.sensorWidth = 23.76;
    c.sensorHeight = 13.365;
    return c;
}

const std::vector<CurveExpectation> &takeCurves() {
    // Built once, on the first call, and returned by reference for the rest of the run. Rotation X
    // holds pitch and rotation Y holds yaw, and the film offsets are the center shifts divided by
    // 25.4, so a shift of 0.1 expects about 0.003937.
    static const std::vector<CurveExpectation> curves = {
        {false, "Lcl Translation", "X", [](const CameraData &s) { return s.x; }},
        {false, "Lcl Translation", "Y", [](const CameraData &s) { return s.y; }},
        {false, "Lcl Translation", "Z", [](const CameraData &s) { return s.z; }},
        {false, "Lcl Rotation", "X", [](const CameraData &s) { return s.pitch; }},
        {false, "Lcl Rotation", "Y", [](const CameraData &s) { return s.yaw; }},
        {false, "Lcl Rotation", "Z", [](const CameraData &s) { return s.roll; }},
        {false, "distortion_input", "X", [](const CameraData &s) { return s.distortionK1; }},
        {false, "distortion_input", "Y", [](const CameraData &s) { return s.distortionK2; }},
        {true, "FocalLength", nullptr, [](const CameraData &s) { return s.focalLength; }},
        {true, "FocusDistance", nullptr, [](const CameraData &s) { return s.focusDistance; }},
        {false, "focus_distance_input", nullptr,
         [](const CameraData &s) { return s.focusDistance; }},
        {true, "FilmOffsetX", nullptr, [](const CameraData &s) { return s.centerShiftX / 25.4; }},
        {true, "FilmOffsetY", nullptr, [](const CameraData &s) { return s.centerShiftY / 25.4; }},
    };
    return curves;
}

double interpolate(const std::vector<std::pair<double, double>> &keys, double seconds) {
    if (keys.empty())
        return 0.0;
    // Keys must be sorted by time. Times at or before the first key take its value.
    if (seconds <= keys.front().first)
        return keys.front().second;
    for (size_t i = 1; i < keys.size(); ++i) {
        if (seconds <= keys[i].first) {
            const auto &[t0, v0] = keys[i - 1];
            const auto &[t1, v1] = keys[i];
            // With keys (0, 1) and (2, 5), 1 s gives 1 + 4 * 1 / 2 = 3. Two keys with equal times
            // never divide by zero, because seconds already exceeds t0 and so cannot be at or
            // below an equal t1.
            return v0 + (v1 - v0) * (seconds - t0) / (t1 - t0);
        }
    }
    return keys.back().second;
}

} // namespace fixtures
