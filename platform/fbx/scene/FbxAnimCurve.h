#pragma once

// An animation curve: keys sorted by time, at most one key a time. Times and
// values are kept as two plain arrays (a take's hour of keys is millions of
// them); the key attributes, which are usually the same for every key, are
// kept as runs of equal attributes over consecutive keys.

#include "format/FbxTime.h"
#include "scene/FbxObject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fbx {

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

// Key times in ticks, in one array that several curves can share: the
// curves of a take all have their keys at the same times, and ten hours of
// them are 17 MB a curve.
using SharedKeyTimes = std::shared_ptr<const std::vector<std::int64_t>>;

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

    static AnimCurve *create(SceneObjects &scene, std::string name);
    ObjectKind kind() const override { return ObjectKind::AnimCurve; }

    // Adds keys in one go, key i at (*times)[i] ticks with values[i], all
    // with `attributes`, as adding and setting each in turn would: keys
    // follow their times, and a key at a time already taken replaces the
    // earlier key there. A curve without keys given times in increasing
    // order (a take's keys) shares `times` instead of copying it, and takes
    // the values with its array sized once.
    void addKeys(const SharedKeyTimes &times, const std::vector<float> &values,
                 const KeyAttributes &attributes);

    int keyCount() const { return static_cast<int>(times_->size()); }
    Time keyTime(int index) const { return Time(times_->at(static_cast<std::size_t>(index))); }
    float keyValue(int index) const { return values_.at(static_cast<std::size_t>(index)); }
    KeyAttributes keyAttributes(int index) const;

    // The value of the curve where it has no key.
    float defaultValue() const { return defaultValue_; }
    void setDefaultValue(float value) { defaultValue_ = value; }

    const std::vector<std::int64_t> &keyTimes() const { return *times_; }
    const std::vector<float> &keyValues() const { return values_; }
    // Runs of equal attributes covering the keys in order; neighbouring runs
    // always differ.
    const std::vector<AttributeRun> &attributeRuns() const { return runs_; }

    AnimCurve(SceneObjects &scene, std::string name);

private:
    void mergeKeys(const std::vector<std::int64_t> &times, const std::vector<float> &values,
                   const KeyAttributes &attributes);
    void appendRun(const KeyAttributes &attributes, int count);

    SharedKeyTimes times_;
    std::vector<float> values_;
    std::vector<AttributeRun> runs_;
    float defaultValue_ = 0.0f;
};

} // namespace fbx
