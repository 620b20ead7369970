#pragma once

// Turns a scene into the sections of an FBX document: GlobalSettings,
// Documents, References, Definitions, Objects, Connections and Takes. The
// encoder adds the file's framing around them.

#include "FbxRecord.h"

#include <cstddef>
#include <vector>

namespace fbx {

class AnimCurve;
class Scene;

struct ExportOptions {
    bool animation = true;      // stacks, layers, curve nodes, curves, takes
    bool globalSettings = true; // the scene's own global settings, else defaults
};

struct BuiltDocument {
    std::vector<Record> sections;
    // Where each curve's record sits under Objects, for lending it the keys.
    struct CurvePlace {
        AnimCurve *curve;
        std::size_t objectIndex;
    };
    std::size_t objectsSection = 0;
    std::vector<CurvePlace> curves;
};

BuiltDocument buildDocument(const Scene &scene, const ExportOptions &options);

} // namespace fbx
