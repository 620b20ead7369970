#pragma once

// Typed, flagged properties of scene objects. Every object carries the
// properties of its class (the camera's FocalLength, the node's
// Lcl Translation, ...) and may gain user properties. A property is what a
// curve node animates: the curve node is bound to it, and its curves are found
// through it.

#include "format/FbxTime.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace fbx {

class AnimCurve;
class AnimCurveNode;
class AnimLayer;
class Object;

// The kinds of value a property holds. The first five are the data types the
// writers name; String, Time and Reference serve the built-in properties.
enum class DataType {
    Bool,
    Integer,
    Number,
    Vector,
    Enum,
    String,
    Time,
    Reference, // no value of its own: compounds and object references
};

enum class PropertyFlag : std::uint32_t {
    Animatable = 2,   // a layer may give the property a curve node
    Animated = 4,     // the property has a curve node
    UserDefined = 16, // created on the object, not part of its class
};

struct Double3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    friend bool operator==(const Double3 &a, const Double3 &b) {
        return a.x == b.x && a.y == b.y && a.z == b.z;
    }
};

// A value on its way into or out of a property. Built implicitly from bool,
// int, double, Double3, text and Time, so that `set(20.0, DataType::Number)`
// reads as it does in the writers.
class PropertyValue {
public:
    using Storage =
        std::variant<std::monostate, bool, std::int32_t, double, Double3, std::string, Time>;

    PropertyValue() = default;
    PropertyValue(bool value) : storage_(value) {}
    PropertyValue(int value) : storage_(std::int32_t{value}) {}
    PropertyValue(double value) : storage_(value) {}
    PropertyValue(Double3 value) : storage_(value) {}
    PropertyValue(std::string value) : storage_(std::move(value)) {}
    PropertyValue(const char *value) : storage_(std::string(value)) {}
    PropertyValue(Time value) : storage_(value) {}

    const Storage &storage() const { return storage_; }
    bool hasValue() const { return storage_.index() != 0; }

    // Numeric views: bool, integer and double convert into each other (doubles
    // to integers truncate toward zero and saturate; NaN gives 0); anything
    // else gives 0 / false / (0, 0, 0) / "".
    bool toBool() const;
    std::int32_t toInt() const;
    double toDouble() const;
    Double3 toDouble3() const;
    std::string toString() const;
    Time toTime() const;

    friend bool operator==(const PropertyValue &a, const PropertyValue &b) {
        return a.storage_ == b.storage_;
    }
    friend bool operator!=(const PropertyValue &a, const PropertyValue &b) { return !(a == b); }

private:
    Storage storage_;
};

class Property {
public:
    Property(Object &owner, std::string name, DataType type, const char *typeName,
             const char *subTypeName, std::uint32_t flags, PropertyValue value);
    Property(const Property &) = delete;
    Property &operator=(const Property &) = delete;

    const std::string &name() const { return name_; }
    DataType dataType() const { return type_; }
    // The type and subtype texts a file records for the property
    // ("Number", ""; "double", "Number"; "Lcl Translation", ""; ...).
    const char *typeName() const { return typeName_; }
    const char *subTypeName() const { return subTypeName_; }
    Object &owner() const { return *owner_; }

    const PropertyValue &value() const { return value_; }

    // Sets the value `value`, read as a value of type `valueType`, converted to
    // the property's own type. False, with the property unchanged, when the
    // value does not fit `valueType` or cannot become the property's type
    // (text into a number, a single number into a Vector, anything into a
    // Reference). With the equality check on, a value equal to the current one
    // is left as it is.
    bool set(const PropertyValue &value, DataType valueType, bool equalityCheck = true);

    void setFlag(PropertyFlag flag, bool on = true);
    bool hasFlag(PropertyFlag flag) const;
    std::uint32_t flags() const { return flags_; }

    // Every curve node bound to this property, in binding order; in a layer
    // with several, the last bound one is the property's curve node.
    const std::vector<AnimCurveNode *> &curveNodes() const { return curveNodes_; }
    // Kept by the connections (FbxConnections.h) as they bind curve nodes.
    void addCurveNode(AnimCurveNode &node);
    void removeCurveNode(AnimCurveNode &node);

private:
    Object *owner_;
    std::string name_;
    DataType type_;
    const char *typeName_;
    const char *subTypeName_;
    std::uint32_t flags_;
    PropertyValue value_;
    std::vector<AnimCurveNode *> curveNodes_;
};

} // namespace fbx
