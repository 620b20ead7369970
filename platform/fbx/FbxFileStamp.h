#pragma once

// Texts of the creation stamp as the file records them.

#include "FbxEncoder.h"

#include <string>

namespace fbx {

// "YYYY-MM-DD HH:MM:SS:mmm", the binary CreationTime; FileId and footer id
// are derived from it, so its layout is fixed (fields out of range are clamped).
std::string creationTimeText(const FileStamp &stamp);

// "DD/MM/YYYY HH:MM:SS.mmm" in GMT, for the scene info's DateTime_GMT
// properties; the stamp is local time.
std::string sceneInfoDateTimeText(const FileStamp &local);

} // namespace fbx
