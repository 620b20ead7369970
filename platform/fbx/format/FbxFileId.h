#pragma once

// The binary file's FileId and footer id. Both are derived from the
// CreationTime text ("YYYY-MM-DD HH:MM:SS:mmm"): readers built on the vendor's
// library treat a file whose three values disagree as an empty scene.

#include <string>
#include <string_view>

namespace fbx {

// 16 bytes each.
std::string fileIdFor(std::string_view creationTime);
std::string footerIdFor(std::string_view creationTime);

} // namespace fbx
