#pragma once

// The scene: the document an exporter writes. It holds its global settings,
// its root node and every object created in it.

#include "format/FbxTime.h"
#include "scene/FbxManager.h"
#include "scene/FbxSceneObjects.h"

#include <memory>
#include <string>
#include <vector>

namespace fbx {

// A length unit as centimetres a unit (times a multiplier).
struct SystemUnit {
    double scaleFactor = 1.0;
    double multiplier = 1.0;

    static constexpr SystemUnit centimetre() { return {1.0, 1.0}; }
    static constexpr SystemUnit metre() { return {100.0, 1.0}; }
};

class GlobalSettings : public Object {
public:
    ObjectKind kind() const override { return ObjectKind::GlobalSettings; }

    // UnitScaleFactor / OriginalUnitScaleFactor become the centimetres a unit.
    void setSystemUnit(SystemUnit unit);
    void setOriginalSystemUnit(SystemUnit unit);
    double unitScaleFactor() const;
    double originalUnitScaleFactor() const;

    // TimeMode (an Enum) becomes the mode's value.
    void setTimeMode(TimeMode mode);
    TimeMode timeMode() const;

    GlobalSettings(Manager &manager, SceneObjects &scene);
};

class Scene : public SceneObjects {
public:
    static Scene *create(Manager &manager, std::string name);
    ObjectKind kind() const override { return ObjectKind::Scene; }

    GlobalSettings &globalSettings() { return *globalSettings_; }
    const GlobalSettings &globalSettings() const { return *globalSettings_; }
    Scene(Manager &manager, std::string name);

private:
    GlobalSettings *globalSettings_ = nullptr;
};

} // namespace fbx
