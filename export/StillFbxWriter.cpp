/*
 * Builds a one-node scene for a single sample and exports it as text FBX. The manager and scene
 * come first. The camera node is then connected under the root, the camera is attached and its
 * lens set, and the sample's values are stored straight on the properties. The shared export step
 * writes the file. The user properties get the take's flags except Animated.
 */
#include "StillFbxWriter.h"

#include "CameraExportSteps.h"

namespace {

// Created, flagged user-defined and animatable, then given its value.
void createStillUserProperty(fbx::Node &node, fbx::DataType type, const char *name,
                             const fbx::PropertyValue &value) {
    fbx::Property &property = exportsteps::createNodeUserProperty(node, type, name);
    property.setFlag(fbx::PropertyFlag::UserDefined);
    property.setFlag(fbx::PropertyFlag::Animatable);
    property.set(value, type);
}

} // namespace

void writeStillFbx(const CameraConstants &constants, const CameraData &sample,
                   const std::string &fileName) {
    using exportsteps::kMillimetresPerInch;

    fbx::Manager manager;
    exportsteps::setUpIOSettings(manager, true, false);
    fbx::Scene &scene = exportsteps::createSceneInMetres(manager);

    fbx::Node &node = *fbx::Node::create(scene, "ValdCameraNode");
    fbx::connectSrcObject(scene.rootNode().rootProperty(), node);

    fbx::Camera &camera = *fbx::Camera::create(scene, "ValdCamera");
    node.setNodeAttribute(&camera);
    exportsteps::setUpLens(camera, constants);

    // Full double precision: a still is not rounded like a take's keys.
    camera.focalLength().set(sample.focalLength, fbx::DataType::Number);
    // Centre shifts in millimetres become film offsets in inches; for example 2.54 mm gives 0.1.
    camera.filmOffsetX().set(sample.centerShiftX / kMillimetresPerInch, fbx::DataType::Number);
    camera.filmOffsetY().set(sample.centerShiftY / kMillimetresPerInch, fbx::DataType::Number);
    camera.focusDistance().set(sample.focusDistance, fbx::DataType::Number);
    camera.showTimeCode().set(true, fbx::DataType::Bool);

    node.lclTranslation().set(fbx::Double3{sample.x, sample.y, sample.z}, fbx::DataType::Vector);
    node.lclRotation().set(fbx::Double3{sample.pitch, sample.yaw, sample.roll},
                           fbx::DataType::Vector);
    node.setRotationActive(true);
    // These are the same post-rotation values the take writer gives its node, so stills and takes
    // share one camera orientation.
    node.setPostRotation(fbx::PivotSet::Source, 0.0, -90.0, 0.0, 0.0);

    createStillUserProperty(node, fbx::DataType::Vector, "distortion_input",
                            fbx::Double3{sample.distortionK1, sample.distortionK2, 0.0});
    createStillUserProperty(node, fbx::DataType::Number, "focus_distance_input",
                            sample.focusDistance);

    // The search looks for an "ascii" writer and falls back to the native one when none matches.
    const int format = exportsteps::findWriterFormat(manager.ioPluginRegistry(), "ascii");
    exportsteps::exportAndReport(manager, scene, fileName, format);
}
