/*
 * Builds a curve node from a property's data type, with one channel per component. Each channel is
 * backed by its own "d|<channel>" Number property, which holds the starting value, and has a list
 * of connected curves. Channels are found by index or by name, and connectToChannel keeps any
 * curve in at most one channel of the node.
 */
#include "scene/FbxAnimCurveNode.h"

#include "scene/FbxAnimCurve.h"
#include "scene/FbxSceneObjects.h"

#include <algorithm>

namespace fbx {

namespace {

// Transform curve nodes carry the short names files use for them.
std::string curveNodeNameFor(const Property &property) {
    // Only these three exact names are shortened; any other name is used as it is.
    if (property.name() == "Lcl Translation")
        return "T";
    if (property.name() == "Lcl Rotation")
        return "R";
    if (property.name() == "Lcl Scaling")
        return "S";
    return property.name();
}

} // namespace

AnimCurveNode::AnimCurveNode(SceneObjects &scene, std::string name)
    : Object(scene.manager(), &scene, std::move(name)) {}

AnimCurveNode *AnimCurveNode::createTypedFrom(Property &property, SceneObjects &scene) {
    std::vector<std::pair<std::string, double>> channels;
    switch (property.dataType()) {
    case DataType::Vector: {
        const Double3 v = property.value().toDouble3();
        channels = {{"X", v.x}, {"Y", v.y}, {"Z", v.z}};
        break;
    }
    case DataType::Bool:
    case DataType::Integer:
    case DataType::Number:
    case DataType::Enum:
        // The single channel takes the property's name; Bool, Integer and Enum values are
        // converted to double.
        channels = {{property.name(), property.value().toDouble()}};
        break;
    case DataType::String:
    case DataType::Time:
    case DataType::Reference:
        // Returns before adoptObject, so no node is added to the scene for these types.
        return nullptr;
    }
    AnimCurveNode *node =
        scene.adoptObject(std::make_unique<AnimCurveNode>(scene, curveNodeNameFor(property)));
    for (auto &[name, value] : channels) {
        Property &channel =
            node->addProperty("d|" + name, DataType::Number, "Number", "",
                              static_cast<std::uint32_t>(PropertyFlag::Animatable), value);
        // Keeps the Property reference returned by addProperty for channelProperty; the channel's
        // curve list starts empty.
        node->channels_.push_back({name, &channel, {}});
    }
    return node;
}

int AnimCurveNode::channelIndex(const std::string &name) const {
    for (std::size_t i = 0; i < channels_.size(); ++i) {
        if (channels_[i].name == name)
            return static_cast<int>(i);
    }
    return -1;
}

const std::string &AnimCurveNode::channelName(int channel) const {
    // at() throws std::out_of_range for a bad channel number.
    return channels_.at(static_cast<std::size_t>(channel)).name;
}

Property &AnimCurveNode::channelProperty(int channel) {
    return *channels_.at(static_cast<std::size_t>(channel)).property;
}

bool AnimCurveNode::connectToChannel(AnimCurve &curve, int channel) {
    // Returns false for a bad channel number or for a curve from another scene, and changes
    // nothing.
    if (channel < 0 || channel >= channelCount() || &curve.scene() != &scene())
        return false;
    std::vector<AnimCurve *> &target = channels_[static_cast<std::size_t>(channel)].curves;
    if (std::find(target.begin(), target.end(), &curve) != target.end())
        return true;
    // Removes the curve from every channel, so connecting it here moves it out of any sibling
    // channel.
    for (Channel &other : channels_)
        other.curves.erase(std::remove(other.curves.begin(), other.curves.end(), &curve),
                           other.curves.end());
    target.push_back(&curve);
    return true;
}

const std::vector<AnimCurve *> &AnimCurveNode::curves(int channel) const {
    // A static empty vector, so the returned reference stays valid for bad channel numbers.
    static const std::vector<AnimCurve *> none;
    if (channel < 0 || channel >= channelCount())
        return none;
    return channels_[static_cast<std::size_t>(channel)].curves;
}

} // namespace fbx
