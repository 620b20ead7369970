#pragma once

// Turns a record tree into FBX 7.4 bytes. The caller gives the document's own
// sections (GlobalSettings, Documents, References, Definitions, Objects,
// Connections, Takes); the encoder adds the file's framing around them: the
// header, FBXHeaderExtension, and in binary FileId, CreationTime, Creator and
// the footer, all consistent with the one creation stamp.

#include "FbxRecord.h"

#include <ostream>
#include <string>
#include <vector>

namespace fbx {

constexpr int kFileVersion = 7400;

struct FileStamp {
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

// The local time now, to the millisecond.
FileStamp currentFileStamp();

struct DocumentInfo {
    FileStamp created;
    std::string creator;  // application name and version
    std::string fileName; // the file's path as given, recorded in the scene info
};

enum class Encoding { Binary, Ascii };

// Writes the whole file to `out`. Write errors show in the stream's state.
// False, with nothing written, when a binary file would grow past what its
// 32-bit offsets address (largestBinaryFileSize()).
bool encodeDocument(const std::vector<Record> &sections, const DocumentInfo &info,
                    Encoding encoding, std::ostream &out);

} // namespace fbx
