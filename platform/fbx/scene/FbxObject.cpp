/*
 * Gives each object an id from its manager, a Reference-typed root property that stands for the
 * object, and a deque of properties. The deque is filled first from the class table and then with
 * user properties. Lookups scan the deque by name in insertion order, so the first property with a
 * given name is the one found.
 */
#include "scene/FbxObject.h"

#include "scene/FbxClassProperties.h"
#include "scene/FbxManager.h"

namespace fbx {

namespace {

// The file type names and empty starting value a user property of one DataType gets.
struct UserType {
    const char *typeName;
    const char *subTypeName;
    PropertyValue initial;
};

// The file types of user properties, as files carry them ("Number", "", ...).
bool userTypeOf(DataType type, UserType &out) {
    switch (type) {
    case DataType::Bool:
        out = {"Bool", "", false};
        return true;
    case DataType::Integer:
        out = {"Integer", "", 0};
        return true;
    case DataType::Number:
        out = {"Number", "", 0.0};
        return true;
    case DataType::Vector:
        out = {"Vector", "", Double3{}};
        return true;
    case DataType::Enum:
        out = {"Enum", "", 0};
        return true;
    case DataType::String:
        out = {"KString", "", std::string()};
        return true;
    case DataType::Time:
        out = {"KTime", "Time", Time()};
        return true;
    case DataType::Reference:
        // Reference has no user-property type, so it falls through to false.
        break;
    }
    return false;
}

} // namespace

Object::Object(Manager &manager, SceneObjects *scene, std::string name)
    : manager_(&manager), scene_(scene), name_(std::move(name)), id_(manager.nextObjectId()),
      rootProperty_(*this, "", DataType::Reference, "object", "", 0, {}) {}

Property *Object::findProperty(std::string_view name) {
    for (Property &property : properties_) {
        if (property.name() == name)
            return &property;
    }
    return nullptr;
}

const Property *Object::findProperty(std::string_view name) const {
    // The const overload reuses the non-const search, which does not modify the object.
    return const_cast<Object *>(this)->findProperty(name);
}

Property &Object::addProperty(std::string name, DataType type, const char *typeName,
                              const char *subTypeName, std::uint32_t flags, PropertyValue value) {
    // Appending to a deque keeps references to earlier properties valid, and the pointers cached
    // by subclasses rely on that.
    return properties_.emplace_back(*this, std::move(name), type, typeName, subTypeName, flags,
                                    std::move(value));
}

void Object::addClassProperties(const std::vector<PropertySpec> &entries) {
    for (const PropertySpec &entry : entries)
        addProperty(entry.name, entry.type, entry.typeName, entry.subTypeName, entry.flags,
                    entry.value);
}

Property *Object::createUserProperty(DataType type, const std::string &name, const std::string &,
                                     bool duplicateCheck) {
    if (name.empty())
        return nullptr;
    // With the duplicate check on, an existing class property of that name is returned, even when
    // its type differs from `type`.
    if (Property *existing = findProperty(name))
        return duplicateCheck ? existing : nullptr;
    UserType user;
    if (!userTypeOf(type, user))
        return nullptr;
    // User properties carry only the UserDefined flag and not Animatable, so curveNodeOf will not
    // create animation for them.
    return &addProperty(name, type, user.typeName, user.subTypeName,
                        static_cast<std::uint32_t>(PropertyFlag::UserDefined),
                        std::move(user.initial));
}

} // namespace fbx
