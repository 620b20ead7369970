#pragma once

// Makes room for a new file under a name that an earlier file holds: the
// earlier file is renamed, beside itself, to the first free name
// "<stem>.previous-N<extension>" (N = 1, 2, ...; "Take_3.fbx" becomes
// "Take_3.previous-1.fbx"). The rename never replaces a file, even when
// another process takes a name at the same moment, and nothing is deleted.

#include <string>

namespace files {

struct MoveAsideResult {
    // False: the earlier file still holds the name, untouched; the new file
    // must not be written.
    bool ok = true;
    // Where the earlier file went; empty when no file held the name (a
    // folder under the name is left where it is).
    std::string movedTo;
    // Why it could not be moved, e.g. "cannot move the earlier file aside:
    // File name too long"; empty when ok.
    std::string error;
};

MoveAsideResult moveEarlierFileAside(const std::string &path);

// The console line that tells the operator where an earlier file went.
std::string movedAsideLine(const std::string &path, const std::string &movedTo);

} // namespace files
