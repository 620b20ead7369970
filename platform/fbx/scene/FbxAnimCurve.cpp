/*
 * Holds a curve's keys as a time array behind a pointer to const, which other curves may share, a
 * value array of its own, and runs of equal attributes. addKeys either adopts the caller's time
 * array whole or hands off to mergeKeys, which rebuilds all three from a stable sort. Both paths
 * build the runs through appendRun, which joins neighbours that are bit-for-bit equal. The time
 * array is never written to; a merge swaps in a new one instead.
 */
#include "scene/FbxAnimCurve.h"

#include "scene/FbxSceneObjects.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <stdexcept>

namespace fbx {

namespace {

// Copying through memcpy compares the float's bit pattern: two NaNs with equal bits match, while
// 0.0f and -0.0f do not.
std::uint32_t bitsOf(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

} // namespace

bool KeyAttributes::sameAs(const KeyAttributes &other) const {
    return interpolation == other.interpolation && tangentMode == other.tangentMode &&
           weightedMode == other.weightedMode && bitsOf(data0) == bitsOf(other.data0) &&
           bitsOf(data1) == bitsOf(other.data1) && bitsOf(weight0) == bitsOf(other.weight0) &&
           bitsOf(weight1) == bitsOf(other.weight1) &&
           bitsOf(velocity0) == bitsOf(other.velocity0) &&
           bitsOf(velocity1) == bitsOf(other.velocity1);
}

AnimCurve::AnimCurve(SceneObjects &scene, std::string name)
    : Object(scene.manager(), &scene, std::move(name)),
      times_(std::make_shared<const std::vector<std::int64_t>>()) {}

AnimCurve *AnimCurve::create(SceneObjects &scene, std::string name) {
    return scene.adoptObject(std::make_unique<AnimCurve>(scene, std::move(name)));
}

void AnimCurve::addKeys(const SharedKeyTimes &times, const std::vector<float> &values,
                        const KeyAttributes &attributes) {
    if (!times || times->size() != values.size())
        throw std::invalid_argument("key times and values differ in count");
    if (times->empty())
        return;
    // greater_equal finds the first pair with a >= b, so {0, 10, 20} passes, while {0, 0, 10} or
    // {10, 0} fail and go to the merge.
    const bool increasing =
        std::adjacent_find(times->begin(), times->end(), std::greater_equal<>()) == times->end();
    // The pointer itself is stored, so from here on the curve and the caller see the same array;
    // all the keys form one run.
    if (times_->empty() && increasing) {
        times_ = times;
        values_.assign(values.begin(), values.end());
        appendRun(attributes, static_cast<int>(values.size()));
        return;
    }
    mergeKeys(*times, values, attributes);
}

// Walks the runs, adding up their counts: with runs of 3 and 2 keys, index 4 fails 4 < 3, then
// passes 4 < 5 and gets the second run's attributes.
KeyAttributes AnimCurve::keyAttributes(int index) const {
    if (index < 0 || index >= keyCount())
        throw std::out_of_range("key index");
    int first = 0;
    for (const AttributeRun &run : runs_) {
        if (index < first + run.count)
            return run.attributes;
        first += run.count;
    }
    return {};
}

// Any order: all keys, the old ones first, sorted stably by time; of the
// keys at one time the last one stays.
void AnimCurve::mergeKeys(const std::vector<std::int64_t> &times, const std::vector<float> &values,
                          const KeyAttributes &attributes) {
    struct Key {
        std::int64_t time;
        float value;
        std::size_t attributes; // index into `table`
    };
    std::vector<KeyAttributes> table;
    std::vector<Key> keys;
    keys.reserve(times_->size() + times.size());
    std::size_t index = 0;
    for (const AttributeRun &run : runs_) {
        table.push_back(run.attributes);
        for (int i = 0; i < run.count; ++i, ++index)
            keys.push_back({(*times_)[index], values_[index], table.size() - 1});
    }
    table.push_back(attributes);
    for (std::size_t i = 0; i < times.size(); ++i)
        keys.push_back({times[i], values[i], table.size() - 1});
    // Stable, so at one time the old keys stay ahead of the new ones, and the last key of the
    // group is the one added latest.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const Key &a, const Key &b) { return a.time < b.time; });

    auto merged = std::make_shared<std::vector<std::int64_t>>();
    values_.clear();
    runs_.clear();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // Only the last key of each equal-time group is kept: times {10, 10, 20} keep the keys at
        // positions 1 and 2.
        if (i + 1 < keys.size() && keys[i + 1].time == keys[i].time)
            continue;
        merged->push_back(keys[i].time);
        values_.push_back(keys[i].value);
        appendRun(table[keys[i].attributes], 1);
    }
    times_ = std::move(merged);
}

void AnimCurve::appendRun(const KeyAttributes &attributes, int count) {
    if (!runs_.empty() && runs_.back().attributes.sameAs(attributes))
        runs_.back().count += count;
    else
        runs_.push_back({attributes, count});
}

} // namespace fbx
