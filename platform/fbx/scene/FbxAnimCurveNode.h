#pragma once

// A curve node animates one property: one channel per component of the
// property's type ("X", "Y", "Z" for a Vector; one channel, named after the
// property, for a Number, Bool, Integer or Enum), each channel with its curves.
// It is named after what it animates: "T", "R", "S" for Lcl Translation,
// Lcl Rotation and Lcl Scaling, the property's name otherwise.

#include "scene/FbxObject.h"

#include <string>
#include <vector>

namespace fbx {

class AnimCurve;

class AnimCurveNode : public Object {
public:
    // A curve node whose channels follow `property`'s type and start at its
    // current value; not yet bound to the property nor in any layer.
    // nullptr for types that cannot be animated (String, Time, Reference).
    static AnimCurveNode *createTypedFrom(Property &property, SceneObjects &scene);
    ObjectKind kind() const override { return ObjectKind::AnimCurveNode; }

    int channelCount() const { return static_cast<int>(channels_.size()); }
    // -1 when no channel has that name.
    int channelIndex(const std::string &name) const;
    const std::string &channelName(int channel) const;
    // The channel's value where it has no curve (its property "d|<channel>").
    Property &channelProperty(int channel);

    // Connects `curve` to a channel (leaving any other channel of this node).
    bool connectToChannel(AnimCurve &curve, int channel);
    // The curves of a channel; empty when it has none or the number is wrong.
    const std::vector<AnimCurve *> &curves(int channel) const;

    // The property this node animates, if bound; set by the connections
    // (FbxConnections.h).
    Property *boundProperty() const { return property_; }
    void setBoundProperty(Property *property) { property_ = property; }

    AnimCurveNode(SceneObjects &scene, std::string name);

private:
    struct Channel {
        std::string name;
        Property *property;
        std::vector<AnimCurve *> curves;
    };
    std::vector<Channel> channels_;
    Property *property_ = nullptr;
};

} // namespace fbx
