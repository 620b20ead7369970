/*
 * Holds the file rules the document builder applies. A stack's unset span falls back to the span
 * of its keys. Camera angles are recomputed from focal length and film size. Curves without keys
 * are left out.
 */
#include "document/FbxFileRules.h"

#include "scene/FbxAnimCurve.h"
#include "scene/FbxAnimCurveNode.h"
#include "scene/FbxAnimStack.h"
#include "scene/FbxCamera.h"

#include <algorithm>
#include <cmath>

namespace fbx {

namespace {

// From the first to the last key of every curve in the stack's layers;
// 0 to 0 without keys.
TimeSpan keySpanOf(const AnimStack &stack) {
    // Each keyed curve's front and back times count as its first and last keys. `any` keeps the
    // zero starting values out of the min and max.
    bool any = false;
    std::int64_t first = 0;
    std::int64_t last = 0;
    for (const AnimLayer *layer : stack.members()) {
        for (const AnimCurveNode *node : layer->members()) {
            for (int channel = 0; channel < node->channelCount(); ++channel) {
                for (const AnimCurve *curve : node->curves(channel)) {
                    const auto &times = curve->keyTimes();
                    if (times.empty())
                        continue;
                    first = any ? std::min(first, times.front()) : times.front();
                    last = any ? std::max(last, times.back()) : times.back();
                    any = true;
                }
            }
        }
    }
    return {Time(first), Time(last)};
}

TimeSpan ownSpan(const AnimStack &stack, const char *start, const char *stop) {
    // The stack must have both properties, because findProperty's result is dereferenced without a
    // check.
    return {stack.findProperty(start)->value().toTime(),
            stack.findProperty(stop)->value().toTime()};
}

bool isUnset(const TimeSpan &span) {
    return span.start == Time() && span.stop == Time();
}

} // namespace

TimeSpan localSpanOf(const AnimStack &stack) {
    const TimeSpan own = ownSpan(stack, "LocalStart", "LocalStop");
    return isUnset(own) ? keySpanOf(stack) : own;
}

TimeSpan referenceSpanOf(const AnimStack &stack) {
    const TimeSpan own = ownSpan(stack, "ReferenceStart", "ReferenceStop");
    return isUnset(own) ? localSpanOf(stack) : own;
}

// The angles follow the lens as FilmAspectRatio follows the film. A focal
// length that gives no angle leaves the stored values as they are.
void deriveFieldOfView(const Camera &camera, Record &properties) {
    if (camera.findProperty("ApertureMode")->value().toInt() !=
        static_cast<int>(ApertureMode::FocalLength))
        return;
    // `!(x > 0.0)` also rejects NaN, and isfinite rejects infinity, so only a positive finite
    // focal length reaches the division.
    const double focalLength = camera.findProperty("FocalLength")->value().toDouble();
    if (!(focalLength > 0.0) || !std::isfinite(focalLength))
        return;
    constexpr double kMillimetresPerInch = 25.4;
    constexpr double kDegreesPerRadian = 57.295779513082320876798;
    // The angle in degrees is 2·atan(film mm / (2·focal length)). For example, film of 1.417 in
    // (36 mm) at 50 mm gives 2·atan(0.36) ≈ 39.6°.
    auto angle = [focalLength](double filmInches) {
        return 2.0 * std::atan(filmInches * kMillimetresPerInch / (2.0 * focalLength)) *
               kDegreesPerRadian;
    };
    const double horizontal = angle(camera.findProperty("FilmWidth")->value().toDouble());
    const double vertical = angle(camera.findProperty("FilmHeight")->value().toDouble());
    // Only P records with at least five values and a string name are changed. Value 4 is the
    // property's value slot, and FieldOfView takes the horizontal angle, as FieldOfViewX does.
    for (Record &p : properties.children) {
        if (p.values.size() < 5)
            continue;
        const auto *name = std::get_if<std::string>(&p.values.front());
        if (!name)
            continue;
        if (*name == "FieldOfView" || *name == "FieldOfViewX")
            p.values[4] = horizontal;
        else if (*name == "FieldOfViewY")
            p.values[4] = vertical;
    }
}

bool isCurveWritten(const AnimCurve &curve) {
    return curve.keyCount() > 0;
}

} // namespace fbx
