#pragma once

// Animation stacks and layers: a stack holds layers as members, a layer holds
// the curve nodes that animate properties. One stack is one take of a file.

#include "scene/FbxObject.h"

#include <string>
#include <vector>

namespace fbx {

class AnimCurveNode;

class AnimLayer : public Object {
public:
    static AnimLayer *create(SceneObjects &scene, std::string name);
    ObjectKind kind() const override { return ObjectKind::AnimLayer; }

    // Adding a member twice changes nothing; false for another scene's node.
    bool addMember(AnimCurveNode &curveNode);
    bool isMember(const AnimCurveNode &curveNode) const;
    const std::vector<AnimCurveNode *> &members() const { return members_; }

    AnimLayer(SceneObjects &scene, std::string name);

private:
    std::vector<AnimCurveNode *> members_;
};

class AnimStack : public Object {
public:
    static AnimStack *create(SceneObjects &scene, std::string name);
    ObjectKind kind() const override { return ObjectKind::AnimStack; }

    // Adding a member twice changes nothing; false for another scene's layer.
    bool addMember(AnimLayer &layer);
    const std::vector<AnimLayer *> &members() const { return members_; }

    AnimStack(SceneObjects &scene, std::string name);

private:
    std::vector<AnimLayer *> members_;
};

} // namespace fbx
