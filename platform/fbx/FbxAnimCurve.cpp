/*
 * Stores a curve's keys as parallel time and value arrays, with the attributes kept as runs over
 * consecutive keys. keyAdd and keySet work through insertKey, eraseKey and setAttributes, and each
 * of these keeps two rules: the run counts add up to the key count, and neighbouring runs differ.
 * locate maps a key index to its run and its offset in it. It measures from the arrays' current
 * size, so it must run before they change.
 */
#include "FbxAnimCurve.h"

#include "FbxScene.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace fbx {

namespace {

std::uint32_t bitsOf(float value) {
    // Compares bit patterns, so NaN matches itself and 0.0 differs from -0.0, unlike a float ==.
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

AnimCurve::AnimCurve(Scene &scene, std::string name)
    : Object(scene.manager(), &scene, std::move(name)) {}

AnimCurve *AnimCurve::create(Scene &scene, std::string name) {
    return scene.adoptObject(std::make_unique<AnimCurve>(scene, std::move(name)));
}

void AnimCurve::keyModifyBegin() {
    ++modifyDepth_;
}

void AnimCurve::keyModifyEnd() {
    // An unmatched end is ignored rather than letting the depth go negative.
    if (modifyDepth_ > 0)
        --modifyDepth_;
}

int AnimCurve::keyAdd(Time time) {
    const std::int64_t ticks = time.ticks();
    // Keys mostly arrive in time order: append without a search.
    if (times_.empty() || ticks > times_.back()) {
        insertKey(times_.size(), ticks, defaultValue_);
        return keyCount() - 1;
    }
    // Here ticks is at most the last time, so lower_bound finds an element and *at is valid. With
    // times {0,10,20}, time 15 inserts at index 2, and time 10 returns 1 unchanged.
    const auto at = std::lower_bound(times_.begin(), times_.end(), ticks);
    const auto index = static_cast<std::size_t>(at - times_.begin());
    if (*at != ticks)
        insertKey(index, ticks, defaultValue_);
    return static_cast<int>(index);
}

void AnimCurve::keySet(int index, Time time, float value, Interpolation interpolation,
                       TangentMode tangentMode, float data0, float data1, WeightedMode weightedMode,
                       float weight0, float weight1, float velocity0, float velocity1) {
    if (index < 0 || index >= keyCount())
        return;
    const KeyAttributes attributes{interpolation, tangentMode, weightedMode, data0,    data1,
                                   weight0,       weight1,     velocity0,    velocity1};
    auto position = static_cast<std::size_t>(index);
    const std::int64_t ticks = time.ticks();
    // With times {0,10,20}, moving key 0 to time 20 erases it to leave {10,20}. The search finds
    // 20 at index 1, and that key takes the new value and attributes, so the curve keeps two keys.
    if (times_[position] != ticks) {
        // Keep the keys sorted and one a time: the key moves, and takes the
        // place of a key already at its new time.
        eraseKey(position);
        const auto at = std::lower_bound(times_.begin(), times_.end(), ticks);
        position = static_cast<std::size_t>(at - times_.begin());
        if (at == times_.end() || *at != ticks)
            insertKey(position, ticks, value);
    }
    values_[position] = value;
    setAttributes(position, attributes);
}

KeyAttributes AnimCurve::keyAttributes(int index) const {
    if (index < 0 || index >= keyCount())
        throw std::out_of_range("key index");
    std::size_t first = times_.size();
    // Walks back from the total, taking off each run's count until the index is at or past that
    // run's first key. With counts {3,2}, index 3 lands in the second run. Unlike keySet, a bad
    // index throws.
    for (auto run = runs_.rbegin(); run != runs_.rend(); ++run) {
        first -= static_cast<std::size_t>(run->count);
        if (static_cast<std::size_t>(index) >= first)
            return run->attributes;
    }
    return {};
}

// The run holding key `index`, and the key's place in it, searched from the
// back because changes happen at the newest keys. For `index` equal to the
// key count the answer is one past the last run.
AnimCurve::RunPosition AnimCurve::locate(std::size_t index) const {
    std::size_t first = times_.size();
    if (index >= first)
        return {runs_.size(), 0};
    for (std::size_t run = runs_.size(); run-- > 0;) {
        first -= static_cast<std::size_t>(runs_[run].count);
        if (index >= first)
            return {run, index - first};
    }
    return {0, index};
}

void AnimCurve::insertKey(std::size_t index, std::int64_t time, float value) {
    const KeyAttributes attributes; // a new key's defaults
    // Located with the old size, before the arrays grow, so an index equal to the key count means
    // appending.
    const RunPosition at = locate(index);
    if (at.run == runs_.size()) {
        if (!runs_.empty() && runs_.back().attributes.sameAs(attributes))
            ++runs_.back().count;
        else
            runs_.push_back({attributes, 1});
    } else if (runs_[at.run].attributes.sameAs(attributes)) {
        ++runs_[at.run].count;
    } else if (at.offset == 0) {
        if (at.run > 0 && runs_[at.run - 1].attributes.sameAs(attributes))
            ++runs_[at.run - 1].count;
        else
            runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(at.run), {attributes, 1});
    } else {
        // Inside a different run, that run splits: {A,5} at offset 2 becomes {A,2}, {defaults,1},
        // {A,3}.
        AttributeRun tail{runs_[at.run].attributes,
                          runs_[at.run].count - static_cast<int>(at.offset)};
        runs_[at.run].count = static_cast<int>(at.offset);
        const auto where = runs_.begin() + static_cast<std::ptrdiff_t>(at.run + 1);
        runs_.insert(where, {{attributes, 1}, tail});
    }
    if (index == times_.size()) {
        times_.push_back(time);
        values_.push_back(value);
        return;
    }
    times_.insert(times_.begin() + static_cast<std::ptrdiff_t>(index), time);
    values_.insert(values_.begin() + static_cast<std::ptrdiff_t>(index), value);
}

void AnimCurve::eraseKey(std::size_t index) {
    const RunPosition at = locate(index);
    times_.erase(times_.begin() + static_cast<std::ptrdiff_t>(index));
    values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(index));
    // An emptied run is removed, and its two neighbours may now be equal: {A,2},{B,1},{A,3} losing
    // B's key becomes {A,5}. The check skips a run that was first or last.
    if (--runs_[at.run].count > 0)
        return;
    runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(at.run));
    if (at.run > 0 && at.run < runs_.size())
        mergeAround(at.run - 1);
}

void AnimCurve::setAttributes(std::size_t index, const KeyAttributes &attributes) {
    const RunPosition at = locate(index);
    AttributeRun &run = runs_[at.run];
    if (run.attributes.sameAs(attributes))
        return;
    // A run of one just takes the new attributes, then may merge with either neighbour.
    if (run.count == 1) {
        run.attributes = attributes;
        mergeAround(at.run);
        return;
    }
    // Split the run into the keys before, the key itself and the keys after.
    const int before = static_cast<int>(at.offset);
    const int after = run.count - before - 1;
    std::vector<AttributeRun> pieces;
    if (before > 0)
        pieces.push_back({run.attributes, before});
    pieces.push_back({attributes, 1});
    if (after > 0)
        pieces.push_back({run.attributes, after});
    // The key's piece comes after the before piece when there is one: offset 0 in {A,4} gives
    // {D,1},{A,3} with the key at at.run.
    const std::size_t keyRun = at.run + (before > 0 ? 1 : 0);
    runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(at.run));
    runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(at.run), pieces.begin(), pieces.end());
    mergeAround(keyRun);
}

// Joins run `run` with equal neighbours, so that neighbouring runs differ.
void AnimCurve::mergeAround(std::size_t run) {
    // Merges right first, then left: the right merge leaves `run` in place, and the left merge may
    // then remove it. Only the immediate neighbours are checked, since the other runs are kept
    // differing already.
    if (run + 1 < runs_.size() && runs_[run].attributes.sameAs(runs_[run + 1].attributes)) {
        runs_[run].count += runs_[run + 1].count;
        runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(run + 1));
    }
    if (run > 0 && runs_[run - 1].attributes.sameAs(runs_[run].attributes)) {
        runs_[run - 1].count += runs_[run].count;
        runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(run));
    }
}

} // namespace fbx
