#pragma once

// Turns a scene into the sections of an FBX document: GlobalSettings,
// Documents, References, Definitions, Objects, Connections and Takes. The
// encoder adds the file's framing around them.

#include "format/FbxRecord.h"

#include <vector>

namespace fbx {

class Scene;

struct ExportOptions {
    bool animation = true;      // stacks, layers, curve nodes, curves, takes
    bool globalSettings = true; // the scene's own global settings, else defaults
};

// The records refer to the curves' key arrays instead of copying them: they
// must be encoded before the scene changes or goes.
std::vector<Record> buildDocument(const Scene &scene, const ExportOptions &options);

} // namespace fbx
