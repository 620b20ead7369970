/*
 * Holds one typed value with its file type names, its flags and the curve nodes bound to it. set
 * converts twice: first it checks the value against the type the caller claims, then it converts
 * it into the property's own type. Numbers therefore move freely among Bool, Integer, Enum and
 * Number, while Vector, String and Time accept only their own kind.
 */
#include "scene/FbxProperty.h"

#include <algorithm>
#include <optional>

namespace fbx {

namespace {

// Only bool, 32-bit integer and double count as numeric; these are the storages that convert into
// one another.
bool isNumeric(const PropertyValue &value) {
    const auto &s = value.storage();
    return std::holds_alternative<bool>(s) || std::holds_alternative<std::int32_t>(s) ||
           std::holds_alternative<double>(s);
}

// `value` as a value of `type`, or nothing when it cannot be one.
std::optional<PropertyValue> convert(const PropertyValue &value, DataType type) {
    switch (type) {
    case DataType::Bool:
        if (isNumeric(value))
            return PropertyValue(value.toBool());
        break;
    case DataType::Integer:
    case DataType::Enum:
        if (isNumeric(value))
            return PropertyValue(static_cast<int>(value.toInt()));
        break;
    case DataType::Number:
        if (isNumeric(value))
            return PropertyValue(value.toDouble());
        break;
    case DataType::Vector:
        if (std::holds_alternative<Double3>(value.storage()))
            return value;
        break;
    case DataType::String:
        if (std::holds_alternative<std::string>(value.storage()))
            return value;
        break;
    case DataType::Time:
        if (std::holds_alternative<Time>(value.storage()))
            return value;
        break;
    // Reference holds no value, so nothing converts to it, and set on a Reference property always
    // returns false.
    case DataType::Reference:
        break;
    }
    return std::nullopt;
}

} // namespace

Property::Property(Object &owner, std::string name, DataType type, const char *typeName,
                   const char *subTypeName, std::uint32_t flags, PropertyValue value)
    : owner_(&owner), name_(std::move(name)), type_(type), typeName_(typeName),
      subTypeName_(subTypeName), flags_(flags), value_(std::move(value)) {}

bool Property::set(const PropertyValue &value, DataType valueType, bool equalityCheck) {
    // A mismatched claim, such as a string passed as Number, fails here and leaves the value
    // unchanged. set(true, DataType::Bool) on a Number property passes this step and then stores a
    // double.
    const std::optional<PropertyValue> given = convert(value, valueType);
    if (!given)
        return false;
    std::optional<PropertyValue> converted = convert(*given, type_);
    if (!converted)
        return false;
    // With the check on, an equal value is not reassigned; either way the result is true.
    if (equalityCheck && *converted == value_)
        return true;
    value_ = std::move(*converted);
    return true;
}

void Property::setFlag(PropertyFlag flag, bool on) {
    const auto bit = static_cast<std::uint32_t>(flag);
    // Only that one bit changes; every other flag is kept.
    flags_ = on ? (flags_ | bit) : (flags_ & ~bit);
}

bool Property::hasFlag(PropertyFlag flag) const {
    return (flags_ & static_cast<std::uint32_t>(flag)) != 0;
}

void Property::addCurveNode(AnimCurveNode &node) {
    // There is no duplicate check here; connectSrcObject returns early when the node is already
    // bound, so no duplicate reaches this list.
    curveNodes_.push_back(&node);
}

void Property::removeCurveNode(AnimCurveNode &node) {
    // Removes every entry for the node, not just the first.
    curveNodes_.erase(std::remove(curveNodes_.begin(), curveNodes_.end(), &node),
                      curveNodes_.end());
}

} // namespace fbx
