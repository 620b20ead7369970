#pragma once

// Scene nodes and node attributes. A node carries the transform properties
// (Lcl Translation, Lcl Rotation, PostRotation, RotationActive, ...) and at
// most one attribute, the thing it places (here: a camera).

#include "scene/FbxObject.h"

#include <string>
#include <vector>

namespace fbx {

class Node;

// Pivot set 0 is the one the node's own transform (and the file) uses; set 1
// is for conversions, which files do not record.
enum class PivotSet { Source = 0, Destination = 1 };

class NodeAttribute : public Object {
public:
    // The class text of the attribute and of its node in a file ("Camera").
    virtual const char *attributeType() const = 0;
    // The node this attribute is attached to, if any.
    Node *node() const { return node_; }

protected:
    using Object::Object;

private:
    friend class Node;
    Node *node_ = nullptr;
};

class Node : public Object {
public:
    static Node *create(SceneObjects &scene, std::string name);
    ObjectKind kind() const override { return ObjectKind::Node; }

    Property &lclTranslation() { return *lclTranslation_; }
    Property &lclRotation() { return *lclRotation_; }
    Property &lclScaling() { return *lclScaling_; }
    Property &rotationActive() { return *rotationActive_; }
    Property &postRotationProperty() { return *postRotation_; }

    void setRotationActive(bool active);
    // Pivot set 0 writes PostRotation (x, y, z; w has no place in a file);
    // pivot set 1 is not written, so setting it changes nothing.
    void setPostRotation(PivotSet set, double x, double y, double z, double w = 0.0);

    // Makes `child` a child of this node, moving it from any other parent.
    // False when `child` is this node, one of its ancestors, the scene's root
    // node, or from another scene.
    bool addChild(Node &child);
    Node *parent() const { return parent_; }
    const std::vector<Node *> &children() const { return children_; }

    // Attaches `attribute` (detaching the one before) and makes it the
    // default attribute (DefaultAttributeIndex 0). nullptr detaches.
    bool setNodeAttribute(NodeAttribute *attribute);
    NodeAttribute *nodeAttribute() const { return attribute_; }

    Node(SceneObjects &scene, std::string name);

private:
    Property *lclTranslation_;
    Property *lclRotation_;
    Property *lclScaling_;
    Property *rotationActive_;
    Property *postRotation_;
    Property *defaultAttributeIndex_;
    Node *parent_ = nullptr;
    std::vector<Node *> children_;
    NodeAttribute *attribute_ = nullptr;
};

} // namespace fbx
