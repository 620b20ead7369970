#pragma once

// A scene as the objects created in it see it: their list, in creation
// order, and the root node every hierarchy hangs from. Every kind of object
// is created into this part of a scene, so that none of them needs to know
// the scene itself (FbxScene.h), which adds the global settings and creates
// the root node.

#include "scene/FbxManager.h"
#include "scene/FbxObject.h"

#include <memory>
#include <string>
#include <vector>

namespace fbx {

class Node;

class SceneObjects : public Object {
public:
    Node &rootNode() { return *rootNode_; }
    const Node &rootNode() const { return *rootNode_; }

    // Every object created in the scene, in creation order (the global
    // settings and the root node first).
    const std::vector<Object *> &objects() const { return objects_; }

    // For the create() functions of the classes.
    template <class T> T *adoptObject(std::unique_ptr<T> object) {
        T *raw = manager().adopt(std::move(object));
        objects_.push_back(raw);
        return raw;
    }

protected:
    SceneObjects(Manager &manager, std::string name) : Object(manager, nullptr, std::move(name)) {
        setScene(*this);
    }
    void setRootNode(Node &root) { rootNode_ = &root; }

private:
    std::vector<Object *> objects_;
    Node *rootNode_ = nullptr;
};

} // namespace fbx
