/*
 * Links objects and properties in two ways. connectSrcObject either passes a pairing on a root
 * property to the owning object's own add function, or binds a curve node to one animatable
 * property, moving it off any property it was bound to before. curveNodeOf finds a property's
 * curve node for a layer and, when asked, creates one, makes it a layer member and binds it.
 * curveOf builds on curveNodeOf to reach the first curve of one channel, and can create a curve
 * whose default is the channel's current value.
 */
#include "scene/FbxConnections.h"

#include "scene/FbxAnimCurve.h"
#include "scene/FbxAnimCurveNode.h"
#include "scene/FbxAnimStack.h"
#include "scene/FbxCamera.h"
#include "scene/FbxNode.h"
#include "scene/FbxSceneObjects.h"

namespace fbx {

namespace {

// The pairings of objects that a root property connects.
bool connectToObject(Object &owner, Object &source) {
    // Dispatch goes by the kinds of both objects, and the casts rely on kind() matching the class.
    // Any other pairing, such as camera to camera, falls through to false.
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

} // namespace

bool connectSrcObject(Property &destination, Object &source) {
    Object &owner = destination.owner();
    // Objects of different scenes are never joined, whatever the property.
    if (&source.scene() != &owner.scene())
        return false;
    // A root property stands for the whole object, so this pairing means hierarchy or membership,
    // not animation.
    if (&owner.rootProperty() == &destination)
        return connectToObject(owner, source);
    if (source.kind() != ObjectKind::AnimCurveNode ||
        !destination.hasFlag(PropertyFlag::Animatable))
        return false;
    auto &node = static_cast<AnimCurveNode &>(source);
    // Binding to the same property again returns true without adding a second entry to the
    // property's list.
    if (node.boundProperty() == &destination)
        return true;
    // A curve node animates one property, so it leaves the old property's list before it joins the
    // new one.
    if (node.boundProperty())
        node.boundProperty()->removeCurveNode(node);
    node.setBoundProperty(&destination);
    destination.addCurveNode(node);
    return true;
}

AnimCurveNode *curveNodeOf(Property &property, AnimLayer &layer, bool create) {
    const std::vector<AnimCurveNode *> &bound = property.curveNodes();
    // The search runs newest first, so when several bound nodes belong to the layer, the one bound
    // last wins.
    for (auto it = bound.rbegin(); it != bound.rend(); ++it) {
        if (layer.isMember(**it))
            return *it;
    }
    SceneObjects &scene = property.owner().scene();
    // Creation also needs the layer to be in the property's scene, so no node is created for a
    // layer of another scene.
    if (!create || !property.hasFlag(PropertyFlag::Animatable) || &layer.scene() != &scene)
        return nullptr;
    AnimCurveNode *node = AnimCurveNode::createTypedFrom(property, scene);
    if (!node)
        return nullptr;
    layer.addMember(*node);
    // Binding reuses connectSrcObject, which keeps the node's bound property and the property's
    // list in step. Animated then marks the property as animated.
    connectSrcObject(property, *node);
    property.setFlag(PropertyFlag::Animated);
    return node;
}

AnimCurve *curveOf(Property &property, AnimLayer &layer, const char *propertyName,
                   const char *channel, bool create) {
    // A given name is looked up on the same owner. A name that is not there gives nullptr, even
    // with create set.
    Property *target = propertyName ? property.owner().findProperty(propertyName) : &property;
    if (!target)
        return nullptr;
    AnimCurveNode *node = curveNodeOf(*target, layer, create);
    if (!node)
        return nullptr;
    const int index = channel ? node->channelIndex(channel) : 0;
    // An unknown channel name or an index past the node's channels gives nullptr, not a curve.
    if (index < 0 || index >= node->channelCount())
        return nullptr;
    const std::vector<AnimCurve *> &curves = node->curves(index);
    // Only a channel's first curve is ever returned; any later ones are passed over.
    if (!curves.empty())
        return curves.front();
    if (!create)
        return nullptr;
    AnimCurve *curve = AnimCurve::create(property.owner().scene(), "");
    // The new curve starts at the channel's current value, narrowed from double to float; a
    // channel holding 1.5 gives a default of 1.5.
    curve->setDefaultValue(static_cast<float>(node->channelProperty(index).value().toDouble()));
    node->connectToChannel(*curve, index);
    return curve;
}

} // namespace fbx
