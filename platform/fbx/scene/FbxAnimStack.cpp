/*
 * Implements layers and stacks as scene objects whose constructors add their class properties.
 * Each keeps a list of raw member pointers in the order of first addition. addMember accepts
 * members only from its own scene and ignores repeats, still returning true for them.
 */
#include "scene/FbxAnimStack.h"

#include "scene/FbxAnimCurveNode.h"
#include "scene/FbxClassProperties.h"
#include "scene/FbxSceneObjects.h"

#include <algorithm>

namespace fbx {

AnimLayer::AnimLayer(SceneObjects &scene, std::string name)
    : Object(scene.manager(), &scene, std::move(name)) {
    addClassProperties(animLayerProperties());
}

AnimLayer *AnimLayer::create(SceneObjects &scene, std::string name) {
    return scene.adoptObject(std::make_unique<AnimLayer>(scene, std::move(name)));
}

bool AnimLayer::addMember(AnimCurveNode &curveNode) {
    // Scenes are compared by address.
    if (&curveNode.scene() != &scene())
        return false;
    if (isMember(curveNode))
        return true;
    members_.push_back(&curveNode);
    return true;
}

bool AnimLayer::isMember(const AnimCurveNode &curveNode) const {
    return std::find(members_.begin(), members_.end(), &curveNode) != members_.end();
}

AnimStack::AnimStack(SceneObjects &scene, std::string name)
    : Object(scene.manager(), &scene, std::move(name)) {
    addClassProperties(animStackProperties());
}

AnimStack *AnimStack::create(SceneObjects &scene, std::string name) {
    return scene.adoptObject(std::make_unique<AnimStack>(scene, std::move(name)));
}

bool AnimStack::addMember(AnimLayer &layer) {
    if (&layer.scene() != &scene())
        return false;
    // The linear search makes each addition cost as many comparisons as there are members already
    // held.
    if (std::find(members_.begin(), members_.end(), &layer) == members_.end())
        members_.push_back(&layer);
    return true;
}

} // namespace fbx
