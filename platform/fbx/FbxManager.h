#pragma once

// The owner of everything one export creates: IO settings, scenes with their
// objects, exporters. Destroying the manager destroys them all.

#include "FbxIOPluginRegistry.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace fbx {

class Exporter;
class IOSettings;
class Object;

class Manager {
public:
    Manager();
    ~Manager();
    Manager(const Manager &) = delete;
    Manager &operator=(const Manager &) = delete;

    void setIOSettings(IOSettings *settings) { ioSettings_ = settings; }
    IOSettings *ioSettings() const { return ioSettings_; }

    const IOPluginRegistry &ioPluginRegistry() const { return registry_; }

    // For the create() functions of the classes: takes ownership.
    template <class T> T *adopt(std::unique_ptr<T> object) {
        T *raw = object.get();
        keep(std::move(object));
        return raw;
    }
    std::int64_t nextObjectId() { return nextId_++; }

private:
    void keep(std::unique_ptr<Object> object);
    void keep(std::unique_ptr<IOSettings> settings);
    void keep(std::unique_ptr<Exporter> exporter);

    IOPluginRegistry registry_;
    IOSettings *ioSettings_ = nullptr;
    std::int64_t nextId_ = 1;
    // Exporters go first: an unfinished one removes its temporary file.
    std::vector<std::unique_ptr<Object>> objects_;
    std::vector<std::unique_ptr<IOSettings>> settings_;
    std::vector<std::unique_ptr<Exporter>> exporters_;
};

} // namespace fbx
