/*
 * Each adopted object, IO settings and exporter is held in its own vector. The defaulted
 * destructor destroys members in reverse order, so the exporters, declared last, go first.
 */
#include "FbxManager.h"

#include "FbxExporter.h"
#include "FbxIOSettings.h"
#include "FbxObject.h"

namespace fbx {

Manager::Manager() = default;
Manager::~Manager() = default;

void Manager::keep(std::unique_ptr<Object> object) {
    objects_.push_back(std::move(object));
}

void Manager::keep(std::unique_ptr<IOSettings> settings) {
    settings_.push_back(std::move(settings));
}

void Manager::keep(std::unique_ptr<Exporter> exporter) {
    exporters_.push_back(std::move(exporter));
}

} // namespace fbx
