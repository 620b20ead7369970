// A take written in each encoding and each time mode, read back by the two
// independent readers. Each fact is asked of a reader that reads it right:
// assimp for key times and translation keys, aspect and clip planes, user
// properties; the converter built on the vendor's SDK for the lens and for
// the animated rotation (assimp mis-applies the post-rotation to animation).

#include "AssimpReadback.h"
#include "ExportFixtures.h"
#include "FbxFileView.h"
#include "GltfReadback.h"
#include "ReadbackChecks.h"
#include "TakeFbxWriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

namespace {

const std::vector<std::int32_t> kCounts = {27, 28, 29, 30, 31};

// Keys of one sample field as (seconds, value rounded to single precision).
std::vector<std::pair<double, double>> keysOf(const QList<CameraData> &samples,
                                              double secondsPerFrame,
                                              double (*field)(const CameraData &)) {
    std::vector<std::pair<double, double>> keys;
    for (const CameraData &s : samples)
        keys.emplace_back(s.timecodeFrames * secondsPerFrame, double(float(field(s))));
    return keys;
}

// assimp counts its key times from the stack's LocalStart.
double stackStartSeconds(const FbxFileView &view) {
    const std::optional<FbxFileView::Object> stack =
        view.object("AnimationStack", "ValdAnimationStack");
    if (!stack)
        return NAN;
    const std::optional<FbxFileView::Property> start = FbxFileView::property(*stack, "LocalStart");
    if (!start || start->values.empty())
        return 0.0; // not written: the default, time 0
    return FbxFileView::number(start->values[0]).value_or(NAN) / fixtures::kTicksPerSecond;
}

std::int64_t takeStartTicks(const FbxFileView &view) {
    const fbx::Record *takes = view.section("Takes");
    const fbx::Record *take = takes ? FbxFileView::child(*takes, "Take") : nullptr;
    const fbx::Record *localTime = take ? FbxFileView::child(*take, "LocalTime") : nullptr;
    if (!localTime || localTime->values.empty())
        return -1;
    return static_cast<std::int64_t>(FbxFileView::number(localTime->values[0]).value_or(-1));
}

} // namespace

class TakeFbxReadersTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }
    void takeAsReadersSeeIt_data();
    void takeAsReadersSeeIt();
};

void TakeFbxReadersTest::takeAsReadersSeeIt_data() {
    QTest::addColumn<bool>("binary");
    QTest::addColumn<int>("timeMode");
    QTest::addColumn<double>("frame30Seconds"); // when the key of frame 30 lies

    const struct {
        const char *name;
        int mode;
        double frame30;
    } modes[] = {{"24 fps", 11, 1.25},
                 {"25 fps", 10, 1.2},
                 {"29.97 drop-frame", 8, 1.001},
                 {"50 fps", 4, 0.6},
                 {"60 fps", 3, 0.5}};
    for (bool binary : {true, false}) {
        for (const auto &m : modes) {
            const QByteArray tag = QByteArray(binary ? "binary " : "ascii ") + m.name;
            QTest::newRow(tag.constData()) << binary << m.mode << m.frame30;
        }
    }
}

void TakeFbxReadersTest::takeAsReadersSeeIt() {
    QFETCH(bool, binary);
    QFETCH(int, timeMode);
    QFETCH(double, frame30Seconds);
    const double secondsPerFrame = frame30Seconds / 30.0;
    const CameraConstants constants = fixtures::studioConstants();
    QList<CameraData> samples = fixtures::take(kCounts);
    // A small plain decimal and values that text FBX writes with an exponent: readers that tell
    // reals from integers by their point must take them all.
    samples[1].x = 1e-08;
    samples[2].y = -0.0005;
    samples[3].z = -2.5e-05;
    samples[1].distortionK1 = -0.0005;
    const QString path = dir.filePath(checks::fileNameForRow("take_"));

    writeTakeFbx(constants, samples, path.toStdString(), binary, false, timeMode);
    QCOMPARE(checks::looksBinaryFbx(path), binary);
    if (!binary) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(text.contains("0.1,1.0e-08,0.6"));
        QVERIFY(text.contains(",-0.0005,"));
        QVERIFY(!text.contains("e-04"));
    }

    std::string error;
    const std::optional<FbxFileView> records = FbxFileView::read(path.toStdString(), &error);
    QVERIFY2(records, error.c_str());

    // assimp: camera, clip planes, aspect, stack, key times and translation keys, user properties.
    AssimpReadback assimp;
    QVERIFY2(assimp.load(path), qPrintable(assimp.errorText()));
    const aiNode *node = assimp.findNode("ValdCameraNode");
    QVERIFY(node);
    const aiCamera *camera = assimp.findCamera("ValdCameraNode");
    QVERIFY(camera);
    QCOMPARE(camera->mAspect, 1920.0f / 1080.0f);
    QCOMPARE(camera->mClipPlaneNear, 0.01f);
    QCOMPARE(camera->mClipPlaneFar, 40.0f);
    const aiAnimation *animation = assimp.findAnimation("ValdAnimationStack");
    QVERIFY(animation);
    const aiNodeAnim *channel = assimp.findChannel(animation, "ValdCameraNode");
    QVERIFY(channel);
    QCOMPARE(channel->mNumPositionKeys, unsigned(samples.size()));
    for (int i = 0; i < samples.size(); ++i) {
        const aiVectorKey &key = channel->mPositionKeys[i];
        const double seconds = stackStartSeconds(*records) + key.mTime / animation->mTicksPerSecond;
        QVERIFY2(std::abs(seconds - kCounts[size_t(i)] * secondsPerFrame) < 1e-6,
                 qPrintable(QStringLiteral("key %1 at %2 s").arg(i).arg(seconds, 0, 'g', 12)));
        QCOMPARE(key.mValue.x, float(samples[i].x));
        QCOMPARE(key.mValue.y, float(samples[i].y));
        QCOMPARE(key.mValue.z, float(samples[i].z));
    }
    if (timeMode == 8) {
        const double frame30 = stackStartSeconds(*records) +
                               channel->mPositionKeys[3].mTime / animation->mTicksPerSecond;
        QVERIFY(std::abs(frame30 - 1.001) < 1e-6);
    }
    const std::optional<aiVector3D> distortion =
        AssimpReadback::metadataVector(node, "distortion_input");
    QVERIFY(distortion);
    QCOMPARE(*distortion, aiVector3D(0, 0, 0));
    QCOMPARE(AssimpReadback::metadataNumber(node, "focus_distance_input"),
             std::optional<double>(0.0));

    // The vendor's SDK: camera lens, clip planes, stack, animated translation and rotation.
    GltfReadback gltf;
    QVERIFY2(gltf.convert(path, dir.path()), qPrintable(gltf.errorText()));
    const int gltfNode = gltf.nodeIndex(QStringLiteral("ValdCameraNode"));
    QVERIFY2(gltfNode >= 0, qPrintable(gltf.converterOutput()));
    const QJsonObject lens =
        gltf.cameraOfNode(gltfNode).value(QStringLiteral("perspective")).toObject();
    QVERIFY(!lens.isEmpty());
    // The converter writes centimetres for a metre scene; the lens is the
    // static focal length 20 mm on the sensor's height.
    QCOMPARE(lens.value(QStringLiteral("znear")).toDouble(), 1.0);
    QCOMPARE(lens.value(QStringLiteral("zfar")).toDouble(), 4000.0);
    QVERIFY(std::abs(lens.value(QStringLiteral("yfov")).toDouble() -
                     2 * std::atan(constants.sensorHeight / (2 * 20.0))) < 1e-6);
    QVERIFY(std::abs(lens.value(QStringLiteral("aspectRatio")).toDouble() -
                     constants.sensorWidth / constants.sensorHeight) < 1e-6);

    const QJsonObject stack = gltf.animation(QStringLiteral("ValdAnimationStack"));
    QVERIFY(!stack.isEmpty());
    GltfReadback::Track translation, rotation;
    QVERIFY(gltf.track(stack, gltfNode, QStringLiteral("translation"), &translation));
    QVERIFY(gltf.track(stack, gltfNode, QStringLiteral("rotation"), &rotation));
    QCOMPARE(translation.components, 3);
    QCOMPARE(rotation.components, 4);

    // The converter re-samples at 60 fps from the take's start frame on,
    // counting its own times from 0.
    const std::int64_t startTicks = takeStartTicks(*records);
    QVERIFY(startTicks >= 0);
    constexpr std::int64_t ticksPerBakeFrame = fixtures::kTicksPerSecond / 60;
    const std::int64_t firstBakeFrame = startTicks / ticksPerBakeFrame;
    const double lastKeySeconds = kCounts.back() * secondsPerFrame;
    QVERIFY((firstBakeFrame + std::int64_t(translation.times.size())) / 60.0 > lastKeySeconds);

    const auto x = keysOf(samples, secondsPerFrame, [](const CameraData &s) { return s.x; });
    const auto y = keysOf(samples, secondsPerFrame, [](const CameraData &s) { return s.y; });
    const auto z = keysOf(samples, secondsPerFrame, [](const CameraData &s) { return s.z; });
    const auto pitch =
        keysOf(samples, secondsPerFrame, [](const CameraData &s) { return s.pitch; });
    const auto yaw = keysOf(samples, secondsPerFrame, [](const CameraData &s) { return s.yaw; });
    const auto roll = keysOf(samples, secondsPerFrame, [](const CameraData &s) { return s.roll; });
    for (size_t i = 0; i < translation.times.size(); ++i) {
        const double t = double(firstBakeFrame + std::int64_t(i)) / 60.0;
        const QString where = QStringLiteral("at %1 s").arg(t);
        const float *v = &translation.values[3 * i];
        QVERIFY2(std::abs(v[0] - fixtures::interpolate(x, t)) < 1e-5, qPrintable(where));
        QVERIFY2(std::abs(v[1] - fixtures::interpolate(y, t)) < 1e-5, qPrintable(where));
        QVERIFY2(std::abs(v[2] - fixtures::interpolate(z, t)) < 1e-5, qPrintable(where));
        const float *q = &rotation.values[4 * i];
        const glm::dquat expected = checks::withCameraPostRotation(
            checks::eulerXyz(fixtures::interpolate(pitch, t), fixtures::interpolate(yaw, t),
                             fixtures::interpolate(roll, t)));
        QVERIFY2(checks::rotationDistance(glm::dquat(q[3], q[0], q[1], q[2]), expected) < 1e-6,
                 qPrintable(where));
    }

    // User properties reach the SDK as the node's extras, with their start values.
    const QJsonObject userProperties = gltf.userProperties(gltfNode);
    QCOMPARE(userProperties.value(QStringLiteral("distortion_input")).toObject().value("value"),
             QJsonValue(QJsonArray{0.0, 0.0, 0.0}));
    QCOMPARE(userProperties.value(QStringLiteral("focus_distance_input")).toObject().value("value"),
             QJsonValue(0.0));
}

QTEST_GUILESS_MAIN(TakeFbxReadersTest)
#include "TakeFbxReadersTest.moc"
