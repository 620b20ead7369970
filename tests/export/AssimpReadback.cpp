/*
 * Wraps an assimp Importer for tests. load reads a file without post-processing and keeps either
 * the scene or assimp's error text. The find functions look parts of the scene up by exact name
 * and return null when no scene is loaded or nothing matches. The importer owns the scene, so the
 * pointers returned stay valid only while this object lives and until the next load.
 */
#include "AssimpReadback.h"

#include <cstring>

bool AssimpReadback::load(const QString &path) {
    // No post-processing: the tests look at the file as it stands.
    scene_ = importer_.ReadFile(path.toStdString(), 0);
    // A successful load clears the text of an earlier failure.
    error_ = scene_ ? QString() : QString::fromUtf8(importer_.GetErrorString());
    return scene_ != nullptr;
}

// Depth-first search, visiting a parent before its children, so when several nodes share a name
// the first in that order wins.
static const aiNode *findNodeBelow(const aiNode *node, const char *name) {
    if (!node)
        return nullptr;
    if (std::strcmp(node->mName.C_Str(), name) == 0)
        return node;
    for (unsigned i = 0; i < node->mNumChildren; ++i) {
        if (const aiNode *found = findNodeBelow(node->mChildren[i], name))
            return found;
    }
    return nullptr;
}

const aiNode *AssimpReadback::findNode(const char *name) const {
    return scene_ ? findNodeBelow(scene_->mRootNode, name) : nullptr;
}

const aiCamera *AssimpReadback::findCamera(const char *name) const {
    // The scene check sits in the loop condition, so a reader with nothing loaded returns null.
    for (unsigned i = 0; scene_ && i < scene_->mNumCameras; ++i) {
        if (std::strcmp(scene_->mCameras[i]->mName.C_Str(), name) == 0)
            return scene_->mCameras[i];
    }
    return nullptr;
}

const aiAnimation *AssimpReadback::findAnimation(const char *name) const {
    for (unsigned i = 0; scene_ && i < scene_->mNumAnimations; ++i) {
        if (std::strcmp(scene_->mAnimations[i]->mName.C_Str(), name) == 0)
            return scene_->mAnimations[i];
    }
    return nullptr;
}

const aiNodeAnim *AssimpReadback::findChannel(const aiAnimation *animation,
                                              const char *nodeName) const {
    // A null animation makes the loop end at once and returns null.
    for (unsigned i = 0; animation && i < animation->mNumChannels; ++i) {
        if (std::strcmp(animation->mChannels[i]->mNodeName.C_Str(), nodeName) == 0)
            return animation->mChannels[i];
    }
    return nullptr;
}

static const aiMetadataEntry *metadataEntry(const aiNode *node, const char *key) {
    if (!node || !node->mMetaData)
        return nullptr;
    const aiMetadata *meta = node->mMetaData;
    // The keys and values are parallel arrays, so the index of the key found also picks its value.
    for (unsigned i = 0; i < meta->mNumProperties; ++i) {
        if (std::strcmp(meta->mKeys[i].C_Str(), key) == 0)
            return &meta->mValues[i];
    }
    return nullptr;
}

std::optional<double> AssimpReadback::metadataNumber(const aiNode *node, const char *key) {
    const aiMetadataEntry *entry = metadataEntry(node, key);
    if (!entry)
        return std::nullopt;
    // Only float, double and 32-bit integer entries become a number; any other type gives no
    // value, and so does a missing key.
    switch (entry->mType) {
    case AI_FLOAT:
        return *static_cast<const float *>(entry->mData);
    case AI_DOUBLE:
        return *static_cast<const double *>(entry->mData);
    case AI_INT32:
        return *static_cast<const int32_t *>(entry->mData);
    default:
        return std::nullopt;
    }
}

std::optional<aiVector3D> AssimpReadback::metadataVector(const aiNode *node, const char *key) {
    const aiMetadataEntry *entry = metadataEntry(node, key);
    // An entry of any other type, a missing key or a node without metadata gives no value.
    if (!entry || entry->mType != AI_AIVECTOR3D)
        return std::nullopt;
    return *static_cast<const aiVector3D *>(entry->mData);
}
