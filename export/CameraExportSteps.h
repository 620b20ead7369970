#pragma once

// The steps the take writer and the still writer share: the manager's IO
// settings, a scene in metres, the camera's lens and film, the writer-format
// search and the export with its console report.

#include "CameraTypes.h"
#include "FbxWriting.h"

#include <string>

namespace exportsteps {

// Sensor sizes and centre shifts arrive in millimetres; FBX film values are inches.
constexpr double kMillimetresPerInch = 25.4;

// Creates the IO settings "IOSRoot", makes them the manager's, and sets the
// text and animation options on them.
fbx::IOSettings &setUpIOSettings(fbx::Manager &manager, bool asciiFbx, bool animation);

// Creates the scene "Scene", asks for its global settings to be exported and
// sets the original system unit and then the system unit to the metre.
fbx::Scene &createSceneInMetres(fbx::Manager &manager);

// Near and far plane, aperture format and mode, aspect from the image size
// and film size from the sensor size (millimetres to inches), in this order.
void setUpLens(fbx::Camera &camera, const CameraConstants &constants);

// Creates a user property on `node` with an empty label and the duplicate
// check on.
fbx::Property &createNodeUserProperty(fbx::Node &node, fbx::DataType type, const char *name);

// The first FBX writer format whose description contains `needle`
// (case-sensitive), else the native writer format.
int findWriterFormat(const fbx::IOPluginRegistry &registry, const char *needle);

// Creates the exporter "Exporter", initialises it with the file name, the
// format and the manager's IO settings, and exports the scene. A failed
// initialisation prints "init failed"; an export that fails after a
// successful initialisation prints one line naming the file and the reason.
// An earlier file of the same name is moved aside, never replaced, with one
// line saying where it went.
void exportAndReport(fbx::Manager &manager, fbx::Scene &scene, const std::string &fileName,
                     int format);

} // namespace exportsteps
