/*
 * Builds the record written under Objects for each kind of scene object. Each record's values are
 * the object's id, a class-qualified name and a subtype, followed by child records. Each builder
 * takes the object's Properties70 from properties70() and adds the fields the format lists beside
 * it. cameraRecord also copies some property values into plain vector and flag records, and
 * animStackRecord overwrites four time properties with the spans it is given. animCurveRecord
 * flattens the curve's key attributes into parallel arrays, one entry per run of keys sharing
 * attributes.
 */
#include "document/FbxObjectRecords.h"

#include "document/FbxFileRules.h"
#include "document/FbxPropertyRecords.h"
#include "scene/FbxAnimCurve.h"
#include "scene/FbxAnimCurveNode.h"
#include "scene/FbxAnimStack.h"
#include "scene/FbxCamera.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace fbx {

namespace {

// Seen in files for this file version; readers do not check it.
constexpr std::int32_t kKeyVersion = 4008;
// Value of the Version child of every Model record.
constexpr std::int32_t kModelVersion = 232;
// Value of the GeometryVersion child of every camera NodeAttribute record.
constexpr std::int32_t kCameraGeometryVersion = 124;

// Writes x, y and z, in that order, as three double values of one record.
Record vectorRecord(const char *name, const Double3 &v) {
    return Record(name, {v.x, v.y, v.z});
}

// A missing property yields Double3{} instead of failing.
Double3 vectorOf(const Object &object, const char *property) {
    const Property *p = object.findProperty(property);
    return p ? p->value().toDouble3() : Double3{};
}

// Weights and velocities are stored in 1/10000 units, 16 bits each: the low
// half for the key's right side, the high half for the next key's left side.
std::uint32_t packPair(float right, float nextLeft, float low, float high) {
    // NaN becomes 0, other values are clamped to [low, high], then rounded to whole 1/10000 units
    // and cut to 16 bits. For example, 0.3333 gives 3333 (0x0D05), and -1.0 gives -10000, kept as
    // its two's-complement low half 0xD8F0.
    auto pack = [low, high](float value) -> std::uint32_t {
        const float bounded = std::isnan(value) ? 0.0f : std::clamp(value, low, high);
        const auto units = static_cast<std::int32_t>(std::lround(bounded * 10000.0f));
        return static_cast<std::uint32_t>(units) & 0xFFFFu;
    };
    // For example, weights 0.3333 and 1.0 give 0x0D05 | (0x2710 << 16) = 0x27100D05.
    return pack(right) | (pack(nextLeft) << 16);
}

// memcpy keeps the packed bit pattern exactly, so the 32 bits can sit in the float array
// unchanged.
float floatWithBits(std::uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

// The third value is the node attribute's type, or "Null" when the node has none.
Record modelRecord(const Node &node) {
    const NodeAttribute *attribute = node.nodeAttribute();
    Record record("Model",
                  {node.id(), ObjectName{node.name(), "Model"},
                   std::string(attribute ? attribute->attributeType() : "Null")},
                  true);
    // Children are encoded in the order added, so this sequence is their order in the file.
    record.add(Record("Version", {kModelVersion}));
    record.add(properties70(node));
    record.add(Record("Shading", {Char{'T'}}));
    record.add(Record("Culling", {std::string("CullingOff")}));
    return record;
}

Record cameraRecord(const Camera &camera) {
    Record record("NodeAttribute",
                  {camera.id(), ObjectName{camera.name(), "NodeAttribute"},
                   std::string(camera.attributeType())},
                  true);
    // deriveFieldOfView gets the just-added Properties70 child from add(), before the other
    // children follow it.
    deriveFieldOfView(camera, record.add(properties70(camera)));
    record.add(Record("TypeFlags", {std::string("Camera")}));
    record.add(Record("GeometryVersion", {kCameraGeometryVersion}));
    // Position, Up and LookAt repeat the Position, UpVector and InterestPosition properties as
    // plain three-double records.
    record.add(vectorRecord("Position", vectorOf(camera, "Position")));
    record.add(vectorRecord("Up", vectorOf(camera, "UpVector")));
    record.add(vectorRecord("LookAt", vectorOf(camera, "InterestPosition")));
    const Property *showInfo = camera.findProperty("ShowInfoOnMoving");
    const Property *showAudio = camera.findProperty("ShowAudio");
    // Written as 32-bit 1 or 0, the same way appendValue writes Bool properties.
    record.add(Record("ShowInfoOnMoving", {std::int32_t{showInfo->value().toBool() ? 1 : 0}}));
    record.add(Record("ShowAudio", {std::int32_t{showAudio->value().toBool() ? 1 : 0}}));
    record.add(vectorRecord("AudioColor", vectorOf(camera, "AudioColor")));
    record.add(Record("CameraOrthoZoom", {camera.findProperty("OrthoZoom")->value().toDouble()}));
    return record;
}

Record animStackRecord(const AnimStack &stack, TimeSpan local, TimeSpan reference) {
    Record record("AnimationStack", {stack.id(), ObjectName{stack.name(), "AnimStack"}, ""}, true);
    Record properties = properties70(stack);
    // A P record's first value is the property name and its last the value. A Time property
    // carries a single tick count there, so for the four span names the given Time replaces what
    // the stack's own property held.
    for (Record &p : properties.children) {
        const auto &name = std::get<std::string>(p.values[0]);
        const Time *span = name == "LocalStart"       ? &local.start
                           : name == "LocalStop"      ? &local.stop
                           : name == "ReferenceStart" ? &reference.start
                           : name == "ReferenceStop"  ? &reference.stop
                                                      : nullptr;
        // Any other property keeps the value properties70 wrote.
        if (span)
            p.values.back() = span->ticks();
    }
    record.add(std::move(properties));
    return record;
}

Record animLayerRecord(const AnimLayer &layer) {
    Record record("AnimationLayer", {layer.id(), ObjectName{layer.name(), "AnimLayer"}, ""}, true);
    record.add(properties70(layer));
    return record;
}

Record animCurveNodeRecord(const AnimCurveNode &curveNode) {
    Record record("AnimationCurveNode",
                  {curveNode.id(), ObjectName{curveNode.name(), "AnimCurveNode"}, ""}, true);
    record.add(properties70(curveNode));
    return record;
}

Record animCurveRecord(const AnimCurve &curve) {
    Record record("AnimationCurve", {curve.id(), ObjectName{curve.name(), "AnimCurve"}, ""}, true);
    // The curve's float default is widened to double for this record.
    record.add(Record("Default", {static_cast<double>(curve.defaultValue())}));
    record.add(Record("KeyVer", {kKeyVersion}));
    record.add(Record("KeyTime", {ArrayView<std::int64_t>(curve.keyTimes())}));
    record.add(Record("KeyValueFloat", {ArrayView<float>(curve.keyValues())}));

    // One attribute per run of equal keys: KeyAttrRefCount says how many.
    const auto &runs = curve.attributeRuns();
    // Three parallel arrays, each with one entry per run: a flag word, four data floats, and the
    // number of keys the run covers.
    std::vector<std::int32_t> flags;
    std::vector<float> data;
    std::vector<std::int32_t> counts;
    flags.reserve(runs.size());
    data.reserve(runs.size() * 4);
    counts.reserve(runs.size());
    for (const AnimCurve::AttributeRun &run : runs) {
        const KeyAttributes &a = run.attributes;
        // The flag word is the bitwise OR of the three enum values.
        flags.push_back(static_cast<std::int32_t>(a.interpolation) |
                        static_cast<std::int32_t>(a.tangentMode) |
                        static_cast<std::int32_t>(a.weightedMode));
        data.push_back(a.data0);
        data.push_back(a.data1);
        // Weights are clamped to 0..1. Velocities are clamped to ±3.2767, which is 32767 units,
        // the most a signed 16-bit half holds.
        data.push_back(floatWithBits(packPair(a.weight0, a.weight1, 0.0f, 1.0f)));
        data.push_back(floatWithBits(packPair(a.velocity0, a.velocity1, -3.2767f, 3.2767f)));
        counts.push_back(run.count);
    }
    record.add(Record("KeyAttrFlags", {std::move(flags)}));
    // FloatBitsArray makes the text encoder write bit patterns instead of float digits, so the
    // packed halves survive.
    record.add(Record("KeyAttrDataFloat", {FloatBitsArray{std::move(data)}}));
    record.add(Record("KeyAttrRefCount", {std::move(counts)}));
    return record;
}

} // namespace fbx
