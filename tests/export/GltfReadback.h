#pragma once

// Reads an FBX file through the converter that links the vendor's own FBX
// SDK: the converter turns the file into glTF, and this class reads that
// glTF's JSON and buffers. What the SDK understood of the file shows in the
// glTF: node names, the camera's lens, the animation re-sampled at a fixed
// rate (linear in between the file's keys), user properties as node extras.

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <vector>

class GltfReadback {
public:
    // Converts `fbxPath` into a glTF inside `workDir`, with the animation
    // baked at `bakeRate` (24, 30 or 60 frames a second), and reads it.
    // False, with the reason in errorText(), when the converter is missing,
    // fails or writes nothing readable.
    bool convert(const QString &fbxPath, const QString &workDir, int bakeRate = 60);
    QString errorText() const { return error_; }
    QString converterOutput() const { return output_; }

    const QJsonObject &document() const { return document_; }

    // Index of the first node of that name, -1 when there is none.
    int nodeIndex(const QString &name) const;
    QJsonObject node(int index) const;
    // The camera that a node carries; empty when it has none.
    QJsonObject cameraOfNode(int nodeIndex) const;
    QJsonObject animation(const QString &name) const;
    // A node's user properties as the converter transcribes them:
    // name -> {"type": "eFbxDouble3", "value": [...]}.
    QJsonObject userProperties(int nodeIndex) const;

    // One channel of an animation: the baked times (seconds) and the values,
    // `components` floats a time (3 for translation, 4 for rotation).
    struct Track {
        std::vector<float> times;
        std::vector<float> values;
        int components = 0;
    };
    // False when the animation has no channel for that node and path.
    bool track(const QJsonObject &animation, int nodeIndex, const QString &path, Track *out) const;

    // The floats an accessor describes, from the buffers the converter wrote
    // (a file beside the glTF or an embedded data URI).
    std::vector<float> accessorFloats(int accessorIndex) const;

private:
    bool loadBuffers(const QString &folder);

    QJsonObject document_;
    std::vector<QByteArray> buffers_;
    QString error_;
    QString output_;
};
