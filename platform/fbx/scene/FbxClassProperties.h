#pragma once

// The properties each class of object is born with, with their file types,
// flags and default values. The same tables give the property templates of a
// file's Definitions, so an object and its template always agree.

#include "scene/FbxProperty.h"

#include <vector>

namespace fbx {

struct PropertySpec {
    const char *name;
    DataType type;
    const char *typeName;
    const char *subTypeName;
    std::uint32_t flags;
    PropertyValue value;
};

using PropertySpecs = std::vector<PropertySpec>;

const PropertySpecs &globalSettingsProperties();
const PropertySpecs &nodeProperties();
const PropertySpecs &cameraProperties();
const PropertySpecs &animStackProperties();
const PropertySpecs &animLayerProperties();

} // namespace fbx
