#pragma once

// The scene: the document an exporter writes. It holds its global settings,
// its root node and every object created in it.

#include "format/FbxTime.h"
#include "scene/FbxManager.h"
#include "scene/FbxObject.h"

#include <memory>
#include <string>
#include <vector>

namespace fbx {

class Node;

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

    GlobalSettings(Manager &manager, Scene &scene);
};

class Scene : public Object {
public:
    static Scene *create(Manager &manager, std::string name);
    ObjectKind kind() const override { return ObjectKind::Scene; }

    GlobalSettings &globalSettings() { return *globalSettings_; }
    const GlobalSettings &globalSettings() const { return *globalSettings_; }
    Node &rootNode() { return *rootNode_; }
    const Node &rootNode() const { return *rootNode_; }

    // Every object created in the scene, in creation order (the global
    // settings and the root node first).
    const std::vector<Object *> &objects() const { return objects_; }

    Scene(Manager &manager, std::string name);
    // For the create() functions of the classes.
    template <class T> T *adoptObject(std::unique_ptr<T> object) {
        T *raw = manager().adopt(std::move(object));
        objects_.push_back(raw);
        return raw;
    }

private:
    std::vector<Object *> objects_;
    GlobalSettings *globalSettings_ = nullptr;
    Node *rootNode_ = nullptr;
};

} // namespace fbx
