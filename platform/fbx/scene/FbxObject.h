#pragma once

// The base of every scene object: a name, a file-wide id, the properties of its
// class and any user properties. Objects are created through the static
// create() functions of their classes and belong to the manager, which
// destroys them with itself; the pointers handed out stay valid until then.

#include "scene/FbxProperty.h"

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace fbx {

class Manager;
class SceneObjects;
struct PropertySpec;

enum class ObjectKind {
    Scene,
    GlobalSettings,
    Node,
    Camera,
    AnimStack,
    AnimLayer,
    AnimCurveNode,
    AnimCurve,
};

class Object {
public:
    virtual ~Object() = default;
    Object(const Object &) = delete;
    Object &operator=(const Object &) = delete;

    virtual ObjectKind kind() const = 0;

    const std::string &name() const { return name_; }
    // Unique among the objects of one manager, never 0 (the file's scene root).
    std::int64_t id() const { return id_; }
    Manager &manager() const { return *manager_; }
    // The scene the object was created in (a scene is its own scene).
    SceneObjects &scene() const { return *scene_; }

    // The property that stands for the object itself in connections.
    Property &rootProperty() { return rootProperty_; }

    Property *findProperty(std::string_view name);
    const Property *findProperty(std::string_view name) const;
    // Every property but the root property, class properties first, in order.
    const std::deque<Property> &properties() const { return properties_; }

    // Creates a user property (flag 16) of `type` with an empty value of that
    // type. With the duplicate check on, an existing property of the same name
    // is returned instead; with it off, that name gives nullptr, as it does
    // for an empty name or DataType::Reference. Files have no place for the
    // label, so it is not kept.
    Property *createUserProperty(DataType type, const std::string &name, const std::string &label,
                                 bool duplicateCheck = true);

protected:
    Object(Manager &manager, SceneObjects *scene, std::string name);

    Property &addProperty(std::string name, DataType type, const char *typeName,
                          const char *subTypeName, std::uint32_t flags, PropertyValue value);
    void addClassProperties(const std::vector<PropertySpec> &entries);
    // A scene is its own scene; it says so once it is constructed.
    void setScene(SceneObjects &scene) { scene_ = &scene; }

private:
    Manager *manager_;
    SceneObjects *scene_;
    std::string name_;
    std::int64_t id_;
    Property rootProperty_;
    std::deque<Property> properties_;
};

} // namespace fbx
