/*
 * Builds a scene and its global settings, and maps the settings' unit and time-mode accessors onto
 * named class properties. Scene::create has the manager adopt the scene first. It then creates the
 * global settings and the root node through adoptObject, so objects() lists them in that order.
 */
#include "scene/FbxScene.h"

#include "scene/FbxClassProperties.h"
#include "scene/FbxManager.h"
#include "scene/FbxNode.h"

namespace fbx {

GlobalSettings::GlobalSettings(Manager &manager, SceneObjects &scene)
    : Object(manager, &scene, "GlobalSettings") {
    addClassProperties(globalSettingsProperties());
}

void GlobalSettings::setSystemUnit(SystemUnit unit) {
    // The stored factor is the product: metre() gives 100 * 1 = 100 centimetres a unit. The bool
    // that set returns is not looked at.
    findProperty("UnitScaleFactor")->set(unit.scaleFactor * unit.multiplier, DataType::Number);
}

void GlobalSettings::setOriginalSystemUnit(SystemUnit unit) {
    findProperty("OriginalUnitScaleFactor")
        ->set(unit.scaleFactor * unit.multiplier, DataType::Number);
}

double GlobalSettings::unitScaleFactor() const {
    return findProperty("UnitScaleFactor")->value().toDouble();
}

double GlobalSettings::originalUnitScaleFactor() const {
    return findProperty("OriginalUnitScaleFactor")->value().toDouble();
}

void GlobalSettings::setTimeMode(TimeMode mode) {
    // The mode goes in as an Integer value, and timeMode() casts the int it reads back.
    findProperty("TimeMode")->set(static_cast<int>(mode), DataType::Integer);
}

TimeMode GlobalSettings::timeMode() const {
    return static_cast<TimeMode>(findProperty("TimeMode")->value().toInt());
}

Scene::Scene(Manager &manager, std::string name) : SceneObjects(manager, std::move(name)) {}

Scene *Scene::create(Manager &manager, std::string name) {
    Scene *scene = manager.adopt(std::make_unique<Scene>(manager, std::move(name)));
    scene->globalSettings_ = scene->adoptObject(std::make_unique<GlobalSettings>(manager, *scene));
    scene->setRootNode(*scene->adoptObject(std::make_unique<Node>(*scene, "RootNode")));
    return scene;
}

} // namespace fbx
