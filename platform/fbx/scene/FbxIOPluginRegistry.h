#pragma once

// The writer formats an exporter can be initialised with, by number. The list
// also names formats this layer cannot write (a writer search has to pass over
// them); initialising an exporter with one of those fails.

#include "format/FbxFileFormat.h"

#include <optional>
#include <string>
#include <vector>

namespace fbx {

class IOPluginRegistry {
public:
    IOPluginRegistry();

    // "FBX binary (*.fbx)".
    int nativeWriterFormat() const { return native_; }
    int writerFormatCount() const { return static_cast<int>(formats_.size()); }
    // False for numbers outside 0 .. count-1.
    bool writerIsFbx(int format) const;
    // "" for numbers outside 0 .. count-1.
    std::string writerFormatDescription(int format) const;
    // The encoding this layer writes the format in; nullopt when it cannot.
    std::optional<Encoding> writerEncoding(int format) const;

private:
    struct Format {
        std::string description;
        bool fbx;
        std::optional<Encoding> encoding;
    };
    std::vector<Format> formats_;
    int native_ = 0;
};

} // namespace fbx
