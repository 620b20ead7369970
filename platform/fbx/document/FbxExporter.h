#pragma once

// Writes a scene as an FBX file. initialize() checks the format and creates a
// temporary file beside the target; exportScene() builds the document, encodes
// it and only then renames the file into place, so a failed write leaves no
// truncated file under the target's name.

#include "format/FbxFileSink.h"

#include <memory>
#include <string>

namespace fbx {

class IOSettings;
class Manager;
class Scene;

class Exporter {
public:
    static Exporter *create(Manager &manager, std::string name);

    const std::string &name() const { return name_; }

    // True when `fileName` can be written with writer format `format` (-1:
    // the native format): the format exists and this layer writes it, the
    // name is neither empty nor a folder nor a read-only file, and a
    // temporary file can be created in its folder. `settings` nullptr: the
    // manager's.
    bool initialize(const std::string &fileName, int format = -1, IOSettings *settings = nullptr);

    // Writes `scene` and returns when writing has ended: true when the file
    // is complete under its name. Needs a successful initialize() first; each
    // initialize() allows one export.
    bool exportScene(Scene *scene);

    // Why the last initialize() or exportScene() failed; "" after success.
    const std::string &lastErrorText() const { return error_; }

    // Where the last exportScene() moved an earlier file of the same name
    // (it never replaces one); "" when there was none.
    const std::string &movedAsideTo() const { return movedAsideTo_; }

    Exporter(Manager &manager, std::string name);
    ~Exporter();

private:
    Manager *manager_;
    std::string name_;
    std::string fileName_;
    int format_ = -1;
    IOSettings *settings_ = nullptr;
    std::unique_ptr<FileSink> sink_;
    std::string error_;
    std::string movedAsideTo_;
};

} // namespace fbx
