#pragma once

// Reads an FBX file with assimp, one of the two independent readers the tests
// check written files against. assimp keeps the camera's pivots as helper
// nodes above the camera node and names the camera after its node; its
// animation times are frames, with the file's frame rate as ticks a second.

#include <QString>
#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <optional>

class AssimpReadback {
public:
    // False, with assimp's reason in errorText(), when the file does not load.
    bool load(const QString &path);
    QString errorText() const { return error_; }

    const aiScene *scene() const { return scene_; }
    const aiNode *findNode(const char *name) const;
    const aiCamera *findCamera(const char *name) const;
    const aiAnimation *findAnimation(const char *name) const;
    const aiNodeAnim *findChannel(const aiAnimation *animation, const char *nodeName) const;

    // A node's metadata entry read as a number (assimp stores FBX numbers as
    // float or double, depending on the property type).
    static std::optional<double> metadataNumber(const aiNode *node, const char *key);
    static std::optional<aiVector3D> metadataVector(const aiNode *node, const char *key);

private:
    Assimp::Importer importer_;
    const aiScene *scene_ = nullptr;
    QString error_;
};
