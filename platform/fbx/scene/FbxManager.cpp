/*
 * The destructor frees owned objects newest first, before the registry.
 */
#include "scene/FbxManager.h"

namespace fbx {

Manager::Manager() = default;

Manager::~Manager() {
    while (!owned_.empty())
        owned_.pop_back();
}

} // namespace fbx
