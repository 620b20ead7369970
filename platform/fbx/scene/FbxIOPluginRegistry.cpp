#include "scene/FbxIOPluginRegistry.h"

namespace fbx {

// The list a writer search walks: formats of other writers come first (one
// says "binary", one "ascii", so a search that does not skip non-FBX writers
// takes the wrong one), then the two FBX formats this layer writes, then an
// FBX format it does not write.
IOPluginRegistry::IOPluginRegistry()
    : formats_{
          {"STL binary (*.stl)", false, std::nullopt},
          {"STL ascii (*.stl)", false, std::nullopt},
          {"FBX binary (*.fbx)", true, Encoding::Binary},
          {"FBX ascii (*.fbx)", true, Encoding::Ascii},
          {"FBX encrypted (*.fbx)", true, std::nullopt},
      },
      native_(2) {}

bool IOPluginRegistry::writerIsFbx(int format) const {
    return format >= 0 && format < writerFormatCount() &&
           formats_[static_cast<std::size_t>(format)].fbx;
}

std::string IOPluginRegistry::writerFormatDescription(int format) const {
    if (format < 0 || format >= writerFormatCount())
        return {};
    return formats_[static_cast<std::size_t>(format)].description;
}

std::optional<Encoding> IOPluginRegistry::writerEncoding(int format) const {
    if (format < 0 || format >= writerFormatCount())
        return std::nullopt;
    return formats_[static_cast<std::size_t>(format)].encoding;
}

} // namespace fbx
