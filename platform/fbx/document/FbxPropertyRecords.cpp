/*
 * Turns properties into P records inside a Properties70 block. Each P holds the name, type name,
 * subtype name and flag text, followed by as many value entries as its data type needs. Both
 * properties70 overloads build each P through pRecord: one from an object's Property list, the
 * other from PropertySpec defaults. As a result, a given data type is encoded the same way either
 * way.
 */
#include "document/FbxPropertyRecords.h"

#include "scene/FbxObject.h"

namespace fbx {

namespace {

// Bool, Integer and Enum are written as 32-bit integers, Number as a double,
// Vector as three doubles, Time as 64-bit ticks; references carry no value.
void appendValue(std::vector<Value> &values, const PropertyValue &value, DataType type) {
    switch (type) {
    case DataType::Bool:
        values.emplace_back(std::int32_t{value.toBool() ? 1 : 0});
        break;
    case DataType::Integer:
        values.emplace_back(value.toInt());
        break;
    case DataType::Enum:
        values.emplace_back(value.toInt());
        break;
    case DataType::Number:
        values.emplace_back(value.toDouble());
        break;
    // A Vector P therefore ends with three doubles after its four text values.
    case DataType::Vector: {
        const Double3 v = value.toDouble3();
        values.emplace_back(v.x);
        values.emplace_back(v.y);
        values.emplace_back(v.z);
        break;
    }
    case DataType::String:
        values.emplace_back(value.toString());
        break;
    case DataType::Time:
        values.emplace_back(value.toTime().ticks());
        break;
    // A Reference P ends at its flag text.
    case DataType::Reference:
        break;
    }
}

Record pRecord(const std::string &name, const char *typeName, const char *subTypeName,
               std::uint32_t flags, const PropertyValue &value, DataType type) {
    // For example, flags Animatable and Animated give the flag text "A+".
    std::vector<Value> values{name, std::string(typeName), std::string(subTypeName),
                              propertyFlagText(flags)};
    appendValue(values, value, type);
    // A user Enum lists its choices after the value (none here).
    if (type == DataType::Enum && std::string(typeName) == "Enum")
        values.emplace_back(std::string());
    return Record("P", std::move(values));
}

} // namespace

// Letters always follow this order whatever the bit order. Zero gives an empty string, and other
// bits add nothing.
std::string propertyFlagText(std::uint32_t flags) {
    std::string text;
    if (flags & static_cast<std::uint32_t>(PropertyFlag::Animatable))
        text += 'A';
    if (flags & static_cast<std::uint32_t>(PropertyFlag::Animated))
        text += '+';
    if (flags & static_cast<std::uint32_t>(PropertyFlag::UserDefined))
        text += 'U';
    return text;
}

Record propertyRecord(const Property &property) {
    return pRecord(property.name(), property.typeName(), property.subTypeName(), property.flags(),
                   property.value(), property.dataType());
}

Record properties70(const Object &object) {
    Record record("Properties70", {}, true);
    // One P child per entry of object.properties(), in that order.
    record.children.reserve(object.properties().size());
    for (const Property &property : object.properties())
        record.children.push_back(propertyRecord(property));
    return record;
}

// Same layout as the object overload, built from each spec's name, types, flags, value and data
// type.
Record properties70(const PropertySpecs &entries) {
    Record record("Properties70", {}, true);
    record.children.reserve(entries.size());
    for (const PropertySpec &entry : entries)
        record.children.push_back(pRecord(entry.name, entry.typeName, entry.subTypeName,
                                          entry.flags, entry.value, entry.type));
    return record;
}

} // namespace fbx
