/*
 * Holds the FBX steps both exporters call, in the order they call them. setUpIOSettings comes
 * first, because createSceneInMetres and exportAndReport read the settings back through
 * manager.ioSettings(). The scene and lens are set up next, then the writer format is looked up,
 * and the export runs last. Every console report goes out as one flushed line.
 */
#include "CameraExportSteps.h"

#include "MoveAside.h"

#include <cstdio>

namespace exportsteps {

namespace {

// One write and a flush, so the line reaches the console whole and at once.
void printLine(const std::string &line) {
    const std::string withEnd = line + "\n";
    std::fwrite(withEnd.data(), 1, withEnd.size(), stdout);
    std::fflush(stdout);
}

} // namespace

fbx::IOSettings &setUpIOSettings(fbx::Manager &manager, bool asciiFbx, bool animation) {
    manager.setIOSettings(fbx::IOSettings::create(manager, "IOSRoot"));
    fbx::IOSettings &settings = *manager.ioSettings();
    settings.setBoolOption(fbx::option::kAsciiFbx, asciiFbx);
    settings.setBoolOption(fbx::option::kAnimation, animation);
    return settings;
}

fbx::Scene &createSceneInMetres(fbx::Manager &manager) {
    fbx::Scene &scene = *fbx::Scene::create(manager, "Scene");
    // This sets an option on the manager's IO settings, so it relies on setUpIOSettings having run
    // before it.
    manager.ioSettings()->setBoolOption(fbx::option::kGlobalSettings, true);
    scene.globalSettings().setOriginalSystemUnit(fbx::SystemUnit::metre());
    scene.globalSettings().setSystemUnit(fbx::SystemUnit::metre());
    return scene;
}

void setUpLens(fbx::Camera &camera, const CameraConstants &constants) {
    // The same fixed near and far planes apply to every camera these steps set up.
    camera.setNearPlane(0.01);
    camera.setFarPlane(40.0);
    camera.setApertureFormat(fbx::ApertureFormat::Custom);
    camera.setApertureMode(fbx::ApertureMode::FocalLength);
    camera.setAspect(fbx::AspectRatioMode::FixedResolution,
                     static_cast<double>(constants.imageWidth),
                     static_cast<double>(constants.imageHeight));
    // Example: a 36 mm sensor width becomes 36 / 25.4 ≈ 1.417 inches.
    camera.setApertureWidth(constants.sensorWidth / kMillimetresPerInch);
    camera.setApertureHeight(constants.sensorHeight / kMillimetresPerInch);
}

fbx::Property &createNodeUserProperty(fbx::Node &node, fbx::DataType type, const char *name) {
    return *node.createUserProperty(type, name, "", true);
}

// Only writers that report themselves as FBX are searched, so a non-FBX format whose description
// matches is skipped; the first match in registry order wins.
int findWriterFormat(const fbx::IOPluginRegistry &registry, const char *needle) {
    for (int format = 0; format < registry.writerFormatCount(); ++format) {
        if (!registry.writerIsFbx(format))
            continue;
        if (registry.writerFormatDescription(format).find(needle) != std::string::npos)
            return format;
    }
    return registry.nativeWriterFormat();
}

void exportAndReport(fbx::Manager &manager, fbx::Scene &scene, const std::string &fileName,
                     int format) {
    fbx::Exporter &exporter = *fbx::Exporter::create(manager, "Exporter");
    const bool initialised = exporter.initialize(fileName, format, manager.ioSettings());
    if (!initialised)
        printLine("init failed");
    // Exported in any case; after a failed initialisation this writes nothing.
    const bool exported = exporter.exportScene(&scene);
    // This is checked after the export whatever its result, so a move aside is reported even when
    // the export failed.
    if (!exporter.movedAsideTo().empty())
        printLine(files::movedAsideLine(fileName, exporter.movedAsideTo()));
    // Without this line a full disk or a write error would pass unnoticed and
    // the operator would take the take for saved.
    if (initialised && !exported)
        printLine("export failed: " + fileName + ": " + exporter.lastErrorText());
}

} // namespace exportsteps
