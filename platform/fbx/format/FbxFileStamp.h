#pragma once

// The moment a file is written, and its texts as the file records them.

#include <string>

namespace fbx {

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

// "YYYY-MM-DD HH:MM:SS:mmm", the binary CreationTime; FileId and footer id
// are derived from it, so its layout is fixed (fields out of range are clamped).
std::string creationTimeText(const FileStamp &stamp);

// "DD/MM/YYYY HH:MM:SS.mmm" in GMT, for the scene info's DateTime_GMT
// properties; the stamp is local time.
std::string sceneInfoDateTimeText(const FileStamp &local);

} // namespace fbx
