#pragma once

// The owner of everything one export creates: IO settings, scenes with their
// objects, exporters. Destroying the manager destroys them all.

#include "scene/FbxIOPluginRegistry.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace fbx {

class IOSettings;

class Manager {
public:
    Manager();
    ~Manager();
    Manager(const Manager &) = delete;
    Manager &operator=(const Manager &) = delete;

    void setIOSettings(IOSettings *settings) { ioSettings_ = settings; }
    IOSettings *ioSettings() const { return ioSettings_; }

    const IOPluginRegistry &ioPluginRegistry() const { return registry_; }

    // For the create() functions of the classes: takes ownership. The
    // manager knows nothing of what it owns but how to destroy it, so the
    // classes above it in the layer can be owned too.
    template <class T> T *adopt(std::unique_ptr<T> object) {
        T *raw = object.get();
        owned_.push_back(std::shared_ptr<T>(std::move(object)));
        return raw;
    }
    std::int64_t nextObjectId() { return nextId_++; }

private:
    IOPluginRegistry registry_;
    IOSettings *ioSettings_ = nullptr;
    std::int64_t nextId_ = 1;
    // Destroyed newest first, as a stack unwinds: an unfinished exporter
    // removes its temporary file before the scene it was given goes.
    std::vector<std::shared_ptr<void>> owned_;
};

} // namespace fbx
