/*
 * Builds nodes with their class properties and keeps pointers to the ones it sets itself. addChild
 * and setNodeAttribute maintain the two-way links between a node and its parent, its children and
 * its attribute, and keep DefaultAttributeIndex in step.
 */
#include "scene/FbxNode.h"

#include "scene/FbxClassProperties.h"
#include "scene/FbxSceneObjects.h"

#include <algorithm>

namespace fbx {

Node::Node(SceneObjects &scene, std::string name)
    : Object(scene.manager(), &scene, std::move(name)) {
    addClassProperties(nodeProperties());
    // These pointers stay valid because properties live in a deque that is only appended to, and
    // appending does not move existing elements.
    lclTranslation_ = findProperty("Lcl Translation");
    lclRotation_ = findProperty("Lcl Rotation");
    lclScaling_ = findProperty("Lcl Scaling");
    rotationActive_ = findProperty("RotationActive");
    postRotation_ = findProperty("PostRotation");
    defaultAttributeIndex_ = findProperty("DefaultAttributeIndex");
}

Node *Node::create(SceneObjects &scene, std::string name) {
    return scene.adoptObject(std::make_unique<Node>(scene, std::move(name)));
}

void Node::setRotationActive(bool active) {
    rotationActive_->set(active, DataType::Bool);
}

void Node::setPostRotation(PivotSet set, double x, double y, double z, double) {
    if (set == PivotSet::Source)
        postRotation_->set(Double3{x, y, z}, DataType::Vector);
}

bool Node::addChild(Node &child) {
    if (&child.scene() != &scene() || &child == &scene().rootNode())
        return false;
    // The walk up from this node catches both a child that is this node and a child that is an
    // ancestor; either would make a cycle.
    for (const Node *ancestor = this; ancestor; ancestor = ancestor->parent_) {
        if (ancestor == &child)
            return false;
    }
    // A child already here changes nothing and gets no second entry in children_.
    if (child.parent_ == this)
        return true;
    if (child.parent_) {
        auto &siblings = child.parent_->children_;
        // Erase-remove drops the child from its old parent's list, so it appears under one parent
        // only.
        siblings.erase(std::remove(siblings.begin(), siblings.end(), &child), siblings.end());
    }
    child.parent_ = this;
    children_.push_back(&child);
    return true;
}

bool Node::setNodeAttribute(NodeAttribute *attribute) {
    if (attribute && &attribute->scene() != &scene())
        return false;
    if (attribute_ == attribute)
        return true;
    if (attribute_)
        attribute_->node_ = nullptr;
    // An attribute already on another node is taken from it, and that node's DefaultAttributeIndex
    // falls back to -1.
    if (attribute && attribute->node_) {
        attribute->node_->attribute_ = nullptr;
        attribute->node_->defaultAttributeIndex_->set(-1, DataType::Integer);
    }
    attribute_ = attribute;
    if (attribute)
        attribute->node_ = this;
    // The index is 0 when an attribute is attached and -1 when none is.
    defaultAttributeIndex_->set(attribute ? 0 : -1, DataType::Integer);
    return true;
}

} // namespace fbx
