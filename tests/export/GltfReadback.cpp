/*
 * Runs the FBX-to-glTF converter as a child process, parses the glTF JSON it writes and loads
 * every buffer into memory. Queries then read nodes, cameras, animations and accessor floats from
 * `document_` and `buffers_`. `convert` resets all state first, so each call replaces the previous
 * results. If buffer loading fails, `document_` is already set but `buffers_` is only partly
 * filled. `track` resolves a channel to its sampler, then to accessors, then to buffer views and
 * finally to bytes in `buffers_`.
 */
#include "GltfReadback.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <cstring>

namespace {

// The npm package ships the converter without its execute bit; a copy with
// the bit set is made once per test process, so the package stays untouched.
QString runnableConverter(QString *error) {
    const QString shipped = QStringLiteral(FBX_CONVERTER_PATH);
    const QFileInfo info(shipped);
    if (!info.exists()) {
        *error = QStringLiteral("converter missing (run ./dev.sh test to install it): ") + shipped;
        return {};
    }
    if (info.isExecutable())
        return shipped;
    // The static directory lives until the process exits, so the copy is made once and reused by
    // every later call.
    static QTemporaryDir copyDir;
    const QString copy = copyDir.filePath(QStringLiteral("FBX2glTF"));
    if (!QFileInfo::exists(copy)) {
        if (!copyDir.isValid() || !QFile::copy(shipped, copy) ||
            !QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ExeOwner)) {
            *error = QStringLiteral("cannot make a runnable copy of ") + shipped;
            return {};
        }
    }
    return copy;
}

} // namespace

bool GltfReadback::convert(const QString &fbxPath, const QString &workDir, int bakeRate) {
    // All state is cleared first, so a failing call leaves no results from the previous
    // conversion.
    document_ = {};
    buffers_.clear();
    error_.clear();
    output_.clear();
    const QString converter = runnableConverter(&error_);
    if (converter.isEmpty())
        return false;

    // The converter appends "_out" to the output name for its folder.
    const QString stem = QFileInfo(fbxPath).completeBaseName();
    const QString outputBase = QDir(workDir).filePath(stem);
    const QString gltfPath = QDir(outputBase + QStringLiteral("_out")).filePath(stem + ".gltf");
    // A stale glTF from an earlier run is removed so it cannot be mistaken for this run's output.
    QFile::remove(gltfPath);

    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // A bake rate of 60 becomes the argument "bake60".
    process.start(converter,
                  {QStringLiteral("--user-properties"), QStringLiteral("--anim-framerate"),
                   QStringLiteral("bake%1").arg(bakeRate), QStringLiteral("--input"), fbxPath,
                   QStringLiteral("--output"), outputBase});
    // The wait is two minutes; on timeout the process is killed and waited for again so that it is
    // reaped.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        error_ = QStringLiteral("converter did not finish: ") + process.errorString();
        return false;
    }
    // Merged channels put stdout and stderr together in `output_`, which the error texts include.
    output_ = QString::fromUtf8(process.readAll());
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        error_ =
            QStringLiteral("converter failed (exit %1): %2").arg(process.exitCode()).arg(output_);
        return false;
    }

    QFile gltf(gltfPath);
    if (!gltf.open(QIODevice::ReadOnly)) {
        error_ = QStringLiteral("no glTF written: ") + gltfPath + "\n" + output_;
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument json = QJsonDocument::fromJson(gltf.readAll(), &parseError);
    // A parse failure and a top-level array both end here.
    if (!json.isObject()) {
        error_ = QStringLiteral("unreadable glTF: ") + parseError.errorString();
        return false;
    }
    document_ = json.object();
    // Relative buffer URIs are resolved against the glTF's own folder.
    return loadBuffers(QFileInfo(gltfPath).absolutePath());
}

bool GltfReadback::loadBuffers(const QString &folder) {
    static const char dataPrefix[] = "data:";
    for (const QJsonValue &buffer : document_.value(QStringLiteral("buffers")).toArray()) {
        const QString uri = buffer.toObject().value(QStringLiteral("uri")).toString();
        QByteArray bytes;
        if (uri.startsWith(QLatin1String(dataPrefix))) {
            // Everything after the first comma is decoded as base64; without a comma, indexOf
            // returns -1 and the whole URI is decoded.
            const int comma = uri.indexOf(QLatin1Char(','));
            bytes = QByteArray::fromBase64(uri.mid(comma + 1).toLatin1());
        } else {
            QFile file(QDir(folder).filePath(uri));
            if (!file.open(QIODevice::ReadOnly)) {
                error_ = QStringLiteral("glTF buffer missing: ") + uri;
                return false;
            }
            bytes = file.readAll();
        }
        // Buffers are pushed in array order, so an index in `buffers_` equals the glTF buffer
        // index that `accessorFloats` looks up.
        buffers_.push_back(bytes);
    }
    return true;
}

int GltfReadback::nodeIndex(const QString &name) const {
    const QJsonArray nodes = document_.value(QStringLiteral("nodes")).toArray();
    for (int i = 0; i < nodes.size(); ++i) {
        if (nodes.at(i).toObject().value(QStringLiteral("name")).toString() == name)
            return i;
    }
    return -1;
}

QJsonObject GltfReadback::node(int index) const {
    // An out-of-range index gives an undefined value and therefore an empty object.
    return document_.value(QStringLiteral("nodes")).toArray().at(index).toObject();
}

QJsonObject GltfReadback::cameraOfNode(int nodeIndex) const {
    const QJsonValue camera = node(nodeIndex).value(QStringLiteral("camera"));
    // A node without a numeric camera index carries no camera.
    if (!camera.isDouble())
        return {};
    return document_.value(QStringLiteral("cameras")).toArray().at(camera.toInt()).toObject();
}

QJsonObject GltfReadback::animation(const QString &name) const {
    for (const QJsonValue &value : document_.value(QStringLiteral("animations")).toArray()) {
        if (value.toObject().value(QStringLiteral("name")).toString() == name)
            return value.toObject();
    }
    return {};
}

// If any level is missing, the chain yields an empty object.
QJsonObject GltfReadback::userProperties(int nodeIndex) const {
    return node(nodeIndex)
        .value(QStringLiteral("extras"))
        .toObject()
        .value(QStringLiteral("fromFBX"))
        .toObject()
        .value(QStringLiteral("userProperties"))
        .toObject();
}

bool GltfReadback::track(const QJsonObject &animation, int nodeIndex, const QString &path,
                         Track *out) const {
    const QJsonArray samplers = animation.value(QStringLiteral("samplers")).toArray();
    for (const QJsonValue &value : animation.value(QStringLiteral("channels")).toArray()) {
        const QJsonObject channel = value.toObject();
        const QJsonObject target = channel.value(QStringLiteral("target")).toObject();
        // The default of -1 keeps a channel without a node from matching node 0.
        if (target.value(QStringLiteral("node")).toInt(-1) != nodeIndex ||
            target.value(QStringLiteral("path")).toString() != path)
            continue;
        const QJsonObject sampler =
            samplers.at(channel.value(QStringLiteral("sampler")).toInt()).toObject();
        out->times = accessorFloats(sampler.value(QStringLiteral("input")).toInt(-1));
        out->values = accessorFloats(sampler.value(QStringLiteral("output")).toInt(-1));
        // Integer division of values by times: 61 times and 244 values give 4 components.
        out->components = out->times.empty() ? 0 : int(out->values.size() / out->times.size());
        return true;
    }
    return false;
}

std::vector<float> GltfReadback::accessorFloats(int accessorIndex) const {
    constexpr int kFloatComponent = 5126;
    const QJsonObject accessor =
        document_.value(QStringLiteral("accessors")).toArray().at(accessorIndex).toObject();
    // Only float accessors are read; every other component type gives an empty vector.
    if (accessor.value(QStringLiteral("componentType")).toInt() != kFloatComponent)
        return {};
    const QString type = accessor.value(QStringLiteral("type")).toString();
    // Any other type, such as a matrix type, gives 0 components and therefore an empty result.
    const int components = type == QLatin1String("SCALAR") ? 1
                           : type == QLatin1String("VEC2") ? 2
                           : type == QLatin1String("VEC3") ? 3
                           : type == QLatin1String("VEC4") ? 4
                                                           : 0;
    const qint64 count = accessor.value(QStringLiteral("count")).toInt();
    const QJsonObject view = document_.value(QStringLiteral("bufferViews"))
                                 .toArray()
                                 .at(accessor.value(QStringLiteral("bufferView")).toInt(-1))
                                 .toObject();
    const int bufferIndex = view.value(QStringLiteral("buffer")).toInt(-1);
    if (components == 0 || bufferIndex < 0 || bufferIndex >= int(buffers_.size()))
        return {};
    const QByteArray &buffer = buffers_[size_t(bufferIndex)];
    // Without byteStride the data is tightly packed: components times 4 bytes, so 12 for VEC3.
    const qint64 stride = view.value(QStringLiteral("byteStride")).toInt(components * 4);
    const qint64 start = view.value(QStringLiteral("byteOffset")).toInt() +
                         accessor.value(QStringLiteral("byteOffset")).toInt();
    // The last element must end inside the buffer; with start 0, count 3, stride 16 and VEC3, that
    // is 0 + 32 + 12 = 44 bytes.
    if (count <= 0 || start < 0 || start + (count - 1) * stride + components * 4 > buffer.size())
        return {};

    // The output is packed tightly whatever the stride was.
    std::vector<float> values(size_t(count * components));
    for (qint64 i = 0; i < count; ++i)
        std::memcpy(&values[size_t(i * components)], buffer.constData() + start + i * stride,
                    size_t(components) * sizeof(float));
    return values;
}
