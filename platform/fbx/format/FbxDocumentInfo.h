#pragma once

// What a file records about itself beside the scene: when, by what and
// under which name it was written.

#include "format/FbxFileStamp.h"

#include <string>

namespace fbx {

struct DocumentInfo {
    FileStamp created;
    std::string creator;  // application name and version
    std::string fileName; // the file's path as given, recorded in the scene info
};

} // namespace fbx
