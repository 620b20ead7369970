#pragma once

// The FBXHeaderExtension section that opens every file: header and file
// versions, the creation stamp, the creator and the scene info.

#include "format/FbxDocumentInfo.h"
#include "format/FbxFileFormat.h"
#include "format/FbxRecord.h"

namespace fbx {

Record headerExtensionRecord(const DocumentInfo &info, Encoding encoding);

} // namespace fbx
