/*
 * Works out a stack's local and reference spans from its own start and stop properties. An unset
 * span, with both times zero, falls back: local to the span of the keys, and reference to the
 * local span.
 */
#include "document/FbxAnimSpan.h"

#include "scene/FbxAnimCurve.h"
#include "scene/FbxAnimCurveNode.h"
#include "scene/FbxAnimStack.h"

#include <algorithm>

namespace fbx {

namespace {

// From the first to the last key of every curve in the stack's layers;
// 0 to 0 without keys.
TimeSpan keySpanOf(const AnimStack &stack) {
    // `any` records whether a key has been seen, so the first keyed curve sets first and last
    // instead of being compared with the zero starting values. Each curve's front and back times
    // count as its first and last keys. For example, curves keyed 5..9 and 2..7 give 2..9.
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

} // namespace fbx
