#pragma once

// Export options, each a Bool addressed by its path, the parts joined by
// vertical bars. Only the paths below exist; setting any other changes nothing.

#include <map>
#include <string>

namespace fbx {

class Manager;

namespace option {
// Text FBX instead of binary (the ascii writer format asks for text anyway).
constexpr const char *kAsciiFbx = "Export|AdvOptGrp|Fbx|AsciiFbx";
// Animation stacks, layers, curve nodes, curves and takes.
constexpr const char *kAnimation = "Export|AdvOptGrp|Fbx|Animation";
// The scene's own global settings (off: the defaults of a new scene).
constexpr const char *kGlobalSettings = "Export|AdvOptGrp|Fbx|Global_Settings";
} // namespace option

class IOSettings {
public:
    static IOSettings *create(Manager &manager, std::string name);

    const std::string &name() const { return name_; }

    void setBoolOption(const std::string &path, bool value);
    // The option's value; `fallback` for a path the settings do not hold.
    bool boolOption(const std::string &path, bool fallback = false) const;
    bool hasOption(const std::string &path) const;

    explicit IOSettings(std::string name);

private:
    std::string name_;
    std::map<std::string, bool> options_;
};

} // namespace fbx
