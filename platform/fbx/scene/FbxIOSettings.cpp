/*
 * Keeps export options as a map from path to Bool, with exactly three paths filled in by the
 * constructor. Setting an unknown path changes nothing, and reading one gives the caller's
 * fallback.
 */
#include "scene/FbxIOSettings.h"

#include "scene/FbxManager.h"

#include <memory>

namespace fbx {

IOSettings::IOSettings(std::string name)
    : name_(std::move(name)), options_{{option::kAsciiFbx, false},
                                       {option::kAnimation, true},
                                       {option::kGlobalSettings, true}} {}

// The manager owns the settings, so the pointer stays valid as long as the manager.
IOSettings *IOSettings::create(Manager &manager, std::string name) {
    return manager.adopt(std::make_unique<IOSettings>(std::move(name)));
}

void IOSettings::setBoolOption(const std::string &path, bool value) {
    auto it = options_.find(path);
    if (it != options_.end())
        it->second = value;
}

bool IOSettings::boolOption(const std::string &path, bool fallback) const {
    auto it = options_.find(path);
    return it != options_.end() ? it->second : fallback;
}

bool IOSettings::hasOption(const std::string &path) const {
    return options_.count(path) != 0;
}

} // namespace fbx
