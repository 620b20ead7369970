/*
 * Exports a list of samples as an animated FBX take. The samples first go through
 * fixUpFrameNumbers. A scene in metres is then built with one animation stack and layer, a camera
 * node and camera, two user properties, and a curve node for every animated property on that
 * layer. Thirteen curves are fetched in a fixed order that must match kCurveValues index by index,
 * and each curve receives one key per sample at key times they all share. The binary flag decides
 * between binary and text FBX.
 */
#include "TakeFbxWriter.h"

#include "CameraExportSteps.h"
#include "SinglePrecision.h"
#include "TakeFrameNumbers.h"

#include <array>
#include <memory>
#include <vector>

namespace {

// This count sizes both kCurveValues and the curves array, whose entries pair up by index; a list
// with too many entries fails to compile, while one with too few leaves null entries at the end.
constexpr int kCurveCount = 13;

// Created, given its start value, then flagged user-defined, animatable and
// animated, in this order.
fbx::Property &createAnimatedUserProperty(fbx::Node &node, fbx::DataType type, const char *name,
                                          const fbx::PropertyValue &value) {
    fbx::Property &property = exportsteps::createNodeUserProperty(node, type, name);
    property.set(value, type);
    property.setFlag(fbx::PropertyFlag::UserDefined);
    property.setFlag(fbx::PropertyFlag::Animatable);
    property.setFlag(fbx::PropertyFlag::Animated);
    return property;
}

// Binds a new curve node, typed after `property`, to it as a member of `layer`.
void animateProperty(fbx::Property &property, fbx::Scene &scene, fbx::AnimLayer &layer) {
    fbx::AnimCurveNode &curveNode = *fbx::AnimCurveNode::createTypedFrom(property, scene);
    layer.addMember(curveNode);
    fbx::connectSrcObject(property, curveNode);
}

fbx::AnimCurve *channelCurve(fbx::Property &property, fbx::AnimLayer &layer, const char *channel) {
    return fbx::curveOf(property, layer, property.name().c_str(), channel, true);
}

// How each curve's key value comes from a sample, in the order of the curves.
using CurveValue = double (*)(const CameraData &);
// Entries 9 and 10 both read focusDistance: one keys the camera's focus distance, the other the
// focus_distance_input user property. Centre shifts take the same millimetre-to-inch step that
// setUpLens uses for the film size.
const std::array<CurveValue, kCurveCount> kCurveValues = {
    [](const CameraData &s) { return s.x; },
    [](const CameraData &s) { return s.y; },
    [](const CameraData &s) { return s.z; },
    [](const CameraData &s) { return s.pitch; },
    [](const CameraData &s) { return s.yaw; },
    [](const CameraData &s) { return s.roll; },
    [](const CameraData &s) { return s.distortionK1; },
    [](const CameraData &s) { return s.distortionK2; },
    [](const CameraData &s) { return s.focalLength; },
    [](const CameraData &s) { return s.focusDistance; },
    [](const CameraData &s) { return s.focusDistance; },
    [](const CameraData &s) { return s.centerShiftX / exportsteps::kMillimetresPerInch; },
    [](const CameraData &s) { return s.centerShiftY / exportsteps::kMillimetresPerInch; },
};

// Every key of a take: linear, with automatic tangents, no slopes or
// velocities and unweighted.
const fbx::KeyAttributes kTakeKey{fbx::Interpolation::Linear,
                                  fbx::TangentMode::Auto,
                                  fbx::WeightedMode::None,
                                  0.0f,
                                  0.0f,
                                  fbx::kDefaultWeight,
                                  fbx::kDefaultWeight,
                                  0.0f,
                                  0.0f};

} // namespace

void writeTakeFbx(const CameraConstants &constants, QList<CameraData> &samples,
                  const std::string &fileName, bool binary, bool startAtZero, int timeMode) {
    // This runs on the samples before anything else reads them; the key times below come from
    // their timecodeFrames.
    fixUpFrameNumbers(samples);

    fbx::Manager manager;
    exportsteps::setUpIOSettings(manager, !binary, true);
    fbx::Scene &scene = exportsteps::createSceneInMetres(manager);
    // timeMode is cast straight to fbx::TimeMode, so the caller passes the enum's numeric value;
    // the same mode converts frame numbers to ticks further down.
    const auto mode = static_cast<fbx::TimeMode>(timeMode);
    scene.globalSettings().setTimeMode(mode);

    fbx::AnimStack &stack = *fbx::AnimStack::create(scene, "ValdAnimationStack");
    fbx::AnimLayer &layer = *fbx::AnimLayer::create(scene, "Layer0");
    stack.addMember(layer);

    fbx::Node &node = *fbx::Node::create(scene, "ValdCameraNode");
    node.setRotationActive(true);
    node.setPostRotation(fbx::PivotSet::Source, 0.0, -90.0, 0.0, 0.0);
    fbx::connectSrcObject(scene.rootNode().rootProperty(), node);

    fbx::Camera &camera = *fbx::Camera::create(scene, "ValdCamera");
    node.setNodeAttribute(&camera);
    exportsteps::setUpLens(camera, constants);

    // These are start values only; the curves added below carry the per-sample values.
    camera.focalLength().set(20.0, fbx::DataType::Number);
    camera.focusDistance().set(100.0, fbx::DataType::Number);
    camera.focusDistance().setFlag(fbx::PropertyFlag::Animatable);
    camera.focusDistance().setFlag(fbx::PropertyFlag::Animated);

    fbx::Property &distortion = createAnimatedUserProperty(
        node, fbx::DataType::Vector, "distortion_input", fbx::Double3{0.0, 0.0, 0.0});
    fbx::Property &focusInput =
        createAnimatedUserProperty(node, fbx::DataType::Number, "focus_distance_input", 0.0);

    animateProperty(distortion, scene, layer);
    animateProperty(focusInput, scene, layer);
    fbx::curveNodeOf(node.lclRotation(), layer, true);
    fbx::curveNodeOf(node.lclTranslation(), layer, true);
    for (fbx::Property *lens : {&camera.focalLength(), &camera.filmOffsetX(), &camera.filmOffsetY(),
                                &camera.focusDistance()})
        animateProperty(*lens, scene, layer);

    // Makes the camera take its focus from the focus distance property, the one keyed below.
    camera.focusSource().set(static_cast<int>(fbx::FocusDistanceSource::SpecificDistance),
                             fbx::DataType::Enum);

    // The order matches kCurveValues: translation X, Y and Z from x, y and z; rotation X, Y and Z
    // from pitch, yaw and roll; distortion X and Y from k1 and k2. Single-channel properties pass
    // a null channel name.
    const std::array<fbx::AnimCurve *, kCurveCount> curves = {
        channelCurve(node.lclTranslation(), layer, "X"),
        channelCurve(node.lclTranslation(), layer, "Y"),
        channelCurve(node.lclTranslation(), layer, "Z"),
        channelCurve(node.lclRotation(), layer, "X"),
        channelCurve(node.lclRotation(), layer, "Y"),
        channelCurve(node.lclRotation(), layer, "Z"),
        channelCurve(distortion, layer, "X"),
        channelCurve(distortion, layer, "Y"),
        channelCurve(camera.focalLength(), layer, nullptr),
        channelCurve(camera.focusDistance(), layer, nullptr),
        channelCurve(focusInput, layer, nullptr),
        channelCurve(camera.filmOffsetX(), layer, nullptr),
        channelCurve(camera.filmOffsetY(), layer, nullptr),
    };

    // Each sample's key time is computed once, into one array that all
    // curves share; each curve then takes all of its keys in one go, with
    // the attributes every key gets.
    const std::int32_t offset = keyFrameOffset(samples, startAtZero);
    // The times live behind one shared pointer, which every curve's addKeys receives.
    auto times = std::make_shared<std::vector<std::int64_t>>();
    times->reserve(static_cast<std::size_t>(samples.size()));
    for (const CameraData &sample : samples)
        times->push_back(
            fbx::Time::fromFrame(keyFrameNumber(sample.timecodeFrames, offset), mode).ticks());
    const fbx::SharedKeyTimes keyTimes = std::move(times);
    // The values vector is refilled for each curve and holds exactly one entry per key time, since
    // both are sized from samples.
    std::vector<float> values(keyTimes->size());
    for (std::size_t i = 0; i < curves.size(); ++i) {
        std::size_t key = 0;
        for (const CameraData &sample : samples)
            values[key++] = toSinglePrecision(kCurveValues[i](sample));
        curves[i]->addKeys(keyTimes, values, kTakeKey);
    }

    // The same flag that set the ASCII option in setUpIOSettings picks a binary or a text writer
    // here.
    const int format =
        exportsteps::findWriterFormat(manager.ioPluginRegistry(), binary ? "binary" : "ascii");
    exportsteps::exportAndReport(manager, scene, fileName, format);
}
