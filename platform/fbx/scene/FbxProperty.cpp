#include "scene/FbxProperty.h"

#include "scene/FbxAnimCurve.h"
#include "scene/FbxAnimCurveNode.h"
#include "scene/FbxAnimStack.h"
#include "scene/FbxCamera.h"
#include "scene/FbxNode.h"
#include "scene/FbxObject.h"
#include "scene/FbxScene.h"

#include <algorithm>
#include <optional>

namespace fbx {

namespace {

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
    const std::optional<PropertyValue> given = convert(value, valueType);
    if (!given)
        return false;
    std::optional<PropertyValue> converted = convert(*given, type_);
    if (!converted)
        return false;
    if (equalityCheck && *converted == value_)
        return true;
    value_ = std::move(*converted);
    return true;
}

void Property::setFlag(PropertyFlag flag, bool on) {
    const auto bit = static_cast<std::uint32_t>(flag);
    flags_ = on ? (flags_ | bit) : (flags_ & ~bit);
}

bool Property::hasFlag(PropertyFlag flag) const {
    return (flags_ & static_cast<std::uint32_t>(flag)) != 0;
}

bool Property::isRootProperty() const {
    return &owner_->rootProperty() == this;
}

bool Property::connectSrcObject(Object &source) {
    if (&source.scene() != &owner_->scene())
        return false;
    if (isRootProperty()) {
        Object &owner = *owner_;
        if (owner.kind() == ObjectKind::Node && source.kind() == ObjectKind::Node)
            return static_cast<Node &>(owner).addChild(static_cast<Node &>(source));
        if (owner.kind() == ObjectKind::Node && source.kind() == ObjectKind::Camera)
            return static_cast<Node &>(owner).setNodeAttribute(&static_cast<Camera &>(source));
        if (owner.kind() == ObjectKind::AnimStack && source.kind() == ObjectKind::AnimLayer)
            return static_cast<AnimStack &>(owner).addMember(static_cast<AnimLayer &>(source));
        if (owner.kind() == ObjectKind::AnimLayer && source.kind() == ObjectKind::AnimCurveNode)
            return static_cast<AnimLayer &>(owner).addMember(static_cast<AnimCurveNode &>(source));
        return false;
    }
    if (source.kind() != ObjectKind::AnimCurveNode || !hasFlag(PropertyFlag::Animatable))
        return false;
    auto &node = static_cast<AnimCurveNode &>(source);
    if (node.property_ == this)
        return true;
    if (node.property_) {
        auto &others = node.property_->curveNodes_;
        others.erase(std::remove(others.begin(), others.end(), &node), others.end());
    }
    node.property_ = this;
    curveNodes_.push_back(&node);
    return true;
}

AnimCurveNode *Property::curveNode(AnimLayer &layer, bool create) {
    for (auto it = curveNodes_.rbegin(); it != curveNodes_.rend(); ++it) {
        if (layer.isMember(**it))
            return *it;
    }
    if (!create || !hasFlag(PropertyFlag::Animatable) || &layer.scene() != &owner_->scene())
        return nullptr;
    AnimCurveNode *node = AnimCurveNode::createTypedFrom(*this, owner_->scene());
    if (!node)
        return nullptr;
    layer.addMember(*node);
    connectSrcObject(*node);
    setFlag(PropertyFlag::Animated);
    return node;
}

AnimCurve *Property::curve(AnimLayer &layer, const char *propertyName, const char *channel,
                           bool create) {
    Property *target = propertyName ? owner_->findProperty(propertyName) : this;
    if (!target)
        return nullptr;
    AnimCurveNode *node = target->curveNode(layer, create);
    if (!node)
        return nullptr;
    const int index = channel ? node->channelIndex(channel) : 0;
    if (index < 0 || index >= node->channelCount())
        return nullptr;
    const std::vector<AnimCurve *> &curves = node->curves(index);
    if (!curves.empty())
        return curves.front();
    if (!create)
        return nullptr;
    AnimCurve *curve = AnimCurve::create(owner_->scene(), "");
    curve->setDefaultValue(static_cast<float>(node->channelProperty(index).value().toDouble()));
    node->connectToChannel(*curve, index);
    return curve;
}

} // namespace fbx
