#pragma once

// Turns a record tree into FBX 7.4 bytes. The caller gives the document's own
// sections (GlobalSettings, Documents, References, Definitions, Objects,
// Connections, Takes); the encoder adds the file's framing around them: the
// header, FBXHeaderExtension, and in binary FileId, CreationTime, Creator and
// the footer, all consistent with the one creation stamp.

#include "format/FbxDocumentInfo.h"
#include "format/FbxFileFormat.h"
#include "format/FbxRecord.h"

#include <ostream>
#include <vector>

namespace fbx {

// Writes the whole file to `out`. Write errors show in the stream's state.
// False, with nothing written, when a binary file would grow past what its
// 32-bit offsets address (largestBinaryFileSize()).
bool encodeDocument(const std::vector<Record> &sections, const DocumentInfo &info,
                    Encoding encoding, std::ostream &out);

} // namespace fbx
