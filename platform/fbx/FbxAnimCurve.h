#pragma once

// An animation curve: keys sorted by time, at most one key a time. Times and
// values are kept as two plain arrays (a take's hour of keys is millions of
// them); the key attributes, which are usually the same for every key, are
// kept as runs of equal attributes over consecutive keys.

#include "FbxObject.h"
#include "FbxTime.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fbx {

class KeyArrayLoan;

enum class Interpolation : std::int32_t { Constant = 0x2, Linear = 0x4, Cubic = 0x8 };

// Tangent modes are bit sets; Auto (0x100) is the one the writers use.
enum class TangentMode : std::int32_t {
    Auto = 0x100,
    TCB = 0x200,
    User = 0x400,
    GenericBreak = 0x800,
    Break = 0xC00,
    GenericClamp = 0x1000,
    GenericTimeIndependent = 0x2000,
    GenericClampProgressive = 0x4000,
};

enum class WeightedMode : std::int32_t {
    None = 0,
    Right = 0x01000000,
    NextLeft = 0x02000000,
    All = 0x03000000,
};

constexpr float kDefaultWeight = 1.0f / 3.0f;

// Everything about a key but its time and value.
struct KeyAttributes {
    Interpolation interpolation = Interpolation::Cubic;
    TangentMode tangentMode = TangentMode::Auto;
    WeightedMode weightedMode = WeightedMode::None;
    float data0 = 0.0f; // right slope
    float data1 = 0.0f; // next key's left slope
    float weight0 = kDefaultWeight;
    float weight1 = kDefaultWeight;
    float velocity0 = 0.0f;
    float velocity1 = 0.0f;

    // Bit for bit, so that runs of keys compare equal even with NaN data.
    bool sameAs(const KeyAttributes &other) const;
};

class AnimCurve : public Object {
public:
    struct AttributeRun {
        KeyAttributes attributes;
        int count = 0; // consecutive keys
    };

    static AnimCurve *create(Scene &scene, std::string name);
    ObjectKind kind() const override { return ObjectKind::AnimCurve; }

    // Bracket key changes; changes apply at once, so these only pair up.
    void keyModifyBegin();
    void keyModifyEnd();

    // The index of the key at `time`: an existing key's, or a new key's,
    // inserted in time order with the curve's default value and default
    // attributes (the indices of later keys move up by one).
    int keyAdd(Time time);

    // Sets every field of key `index`; nothing happens for an index out of
    // range. A new time moves the key to its place in time order, replacing
    // any other key at that time.
    void keySet(int index, Time time, float value,
                Interpolation interpolation = Interpolation::Cubic,
                TangentMode tangentMode = TangentMode::Auto, float data0 = 0.0f, float data1 = 0.0f,
                WeightedMode weightedMode = WeightedMode::None, float weight0 = kDefaultWeight,
                float weight1 = kDefaultWeight, float velocity0 = 0.0f, float velocity1 = 0.0f);

    int keyCount() const { return static_cast<int>(times_.size()); }
    Time keyTime(int index) const { return Time(times_.at(static_cast<std::size_t>(index))); }
    float keyValue(int index) const { return values_.at(static_cast<std::size_t>(index)); }
    KeyAttributes keyAttributes(int index) const;

    // The value of a key that has not been set yet, and of the curve where
    // it has no key.
    float defaultValue() const { return defaultValue_; }
    void setDefaultValue(float value) { defaultValue_ = value; }

    const std::vector<std::int64_t> &keyTimes() const { return times_; }
    const std::vector<float> &keyValues() const { return values_; }
    // Runs of equal attributes covering the keys in order; neighbouring runs
    // always differ.
    const std::vector<AttributeRun> &attributeRuns() const { return runs_; }

    AnimCurve(Scene &scene, std::string name);

private:
    friend class KeyArrayLoan;

    struct RunPosition {
        std::size_t run;
        std::size_t offset;
    };
    RunPosition locate(std::size_t index) const;
    void insertKey(std::size_t index, std::int64_t time, float value);
    void eraseKey(std::size_t index);
    void setAttributes(std::size_t index, const KeyAttributes &attributes);
    void mergeAround(std::size_t run);

    std::vector<std::int64_t> times_;
    std::vector<float> values_;
    std::vector<AttributeRun> runs_;
    float defaultValue_ = 0.0f;
    int modifyDepth_ = 0;
};

} // namespace fbx
