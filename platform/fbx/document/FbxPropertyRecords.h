#pragma once

// Properties as Properties70 records: P: name, type, subtype, flags, values.

#include "format/FbxRecord.h"
#include "scene/FbxClassProperties.h"

namespace fbx {

class Object;
class Property;

// "A", "+" and "U" for flags 2, 4 and 16, in that order.
std::string propertyFlagText(std::uint32_t flags);

Record propertyRecord(const Property &property);

// Every property of the object (its root property has no record).
Record properties70(const Object &object);

// A class template: the class's properties at their defaults.
Record properties70(const PropertySpecs &entries);

} // namespace fbx
