// Stills: one sample written as text FBX without animation, with its values
// at full double precision. The vendor's SDK (through the converter) reads
// the node's placement and the lens, assimp the clip planes, aspect and user
// properties, and the records what neither exposes: exact values, flags and
// the absence of any animation object.

#include "AssimpReadback.h"
#include "ExportFixtures.h"
#include "FbxFileView.h"
#include "GltfReadback.h"
#include "ReadbackChecks.h"
#include "StillFbxWriter.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

namespace {

// Equal to double precision, not merely to single precision.
bool sameDouble(double actual, double expected) {
    // The tolerance is relative, scaled by max(1, |expected|). For expected 0.1 it allows 1e-13,
    // but float(0.1) differs from 0.1 by about 1.5e-9, so a value stored at single precision
    // fails.
    return std::abs(actual - expected) <= 1e-13 * std::max(1.0, std::abs(expected));
}

// Returns NaN when the property is missing, the index is past its values, or the value is not
// numeric. NaN then fails sameDouble, because every comparison with NaN is false.
double propertyNumber(const FbxFileView::Object &owner, const char *name, size_t index = 0) {
    const std::optional<FbxFileView::Property> p = FbxFileView::property(owner, name);
    if (!p || index >= p->values.size())
        return NAN;
    return FbxFileView::number(p->values[index]).value_or(NAN);
}

} // namespace

// All rows share one temporary directory, and initTestCase checks that it was created.
class StillFbxTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }
    void stillAsReadersSeeIt_data();
    void stillAsReadersSeeIt();
};

void StillFbxTest::stillAsReadersSeeIt_data() {
    QTest::addColumn<CameraConstants>("constants");
    QTest::addColumn<CameraData>("sample");

    // yaw 10, pitch 20, roll 30; values such as 0.1 that single precision would change.
    QTest::newRow("studio sample") << fixtures::studioConstants() << fixtures::sample(0, 1234);
    // A default-constructed row. The guards below skip the size, aspect and field-of-view checks
    // when the values they divide by or need are zero.
    QTest::newRow("before the first record") << CameraConstants{} << CameraData{};
}

void StillFbxTest::stillAsReadersSeeIt() {
    QFETCH(CameraConstants, constants);
    QFETCH(CameraData, sample);
    const QString path = dir.filePath(checks::fileNameForRow("still_"));
    writeStillFbx(constants, sample, path.toStdString());

    QVERIFY(QFileInfo::exists(path));
    // Text encoding is checked twice: by sniffing the file here and by the parsed view's binary
    // flag below.
    QVERIFY(!checks::looksBinaryFbx(path));

    // Records: exact values, flags, and no animation anywhere.
    std::string error;
    const std::optional<FbxFileView> file = FbxFileView::read(path.toStdString(), &error);
    QVERIFY2(file, error.c_str());
    QVERIFY(!file->binary());
    // Each animation object kind must be absent, and its name is the failure message.
    for (const char *kind :
         {"AnimationStack", "AnimationLayer", "AnimationCurveNode", "AnimationCurve"})
        QVERIFY2(file->objects(kind).empty(), kind);
    const std::optional<FbxFileView::Object> node = file->object("Model", "ValdCameraNode");
    const std::optional<FbxFileView::Object> camera = file->object("NodeAttribute", "ValdCamera");
    QVERIFY(node && camera);
    // The object-object connections must form a single chain, root to node to camera attribute;
    // comparing whole vectors also rules out extra children.
    QCOMPARE(file->sourcesOf(0, "OO"), std::vector<std::int64_t>{node->id});
    QCOMPARE(file->sourcesOf(node->id, "OO"), std::vector<std::int64_t>{camera->id});

    // Expected records as owner, property, component and value. Film offsets are millimetres
    // converted to inches, so 12.7 mm becomes 0.5. Pitch goes to X, yaw to Y and roll to Z, with a
    // fixed -90 post-rotation about Y.
    const struct {
        const FbxFileView::Object &owner;
        const char *name;
        size_t index;
        double value;
    } values[] = {
        {*camera, "FocalLength", 0, sample.focalLength},
        {*camera, "FilmOffsetX", 0, sample.centerShiftX / 25.4},
        {*camera, "FilmOffsetY", 0, sample.centerShiftY / 25.4},
        {*camera, "FocusDistance", 0, sample.focusDistance},
        {*camera, "ShowTimeCode", 0, 1},
        {*node, "Lcl Translation", 0, sample.x},
        {*node, "Lcl Translation", 1, sample.y},
        {*node, "Lcl Translation", 2, sample.z},
        {*node, "Lcl Rotation", 0, sample.pitch},
        {*node, "Lcl Rotation", 1, sample.yaw},
        {*node, "Lcl Rotation", 2, sample.roll},
        {*node, "RotationActive", 0, 1},
        {*node, "PostRotation", 1, -90},
        {*node, "distortion_input", 0, sample.distortionK1},
        {*node, "distortion_input", 1, sample.distortionK2},
        {*node, "distortion_input", 2, 0},
        {*node, "focus_distance_input", 0, sample.focusDistance},
        {*camera, "NearPlane", 0, 0.01},
        {*camera, "FarPlane", 0, 40.0},
        {*camera, "FilmFormatIndex", 0, 0},
        {*camera, "ApertureMode", 0, 3},
        {*camera, "AspectRatioMode", 0, 2},
    };
    // The message prints both values with 17 significant digits, which is enough to show any
    // difference between two doubles.
    for (const auto &v : values) {
        const double actual = propertyNumber(v.owner, v.name, v.index);
        QVERIFY2(sameDouble(actual, v.value), qPrintable(QStringLiteral("%1[%2] = %3, not %4")
                                                             .arg(v.name)
                                                             .arg(v.index)
                                                             .arg(actual, 0, 'g', 17)
                                                             .arg(v.value, 0, 'g', 17)));
    }
    // Image and sensor size as given; zero sizes meet the layer's own bounds instead.
    if (constants.imageWidth != 0 && constants.sensorWidth != 0) {
        // Aspect uses image pixels, and film sizes are millimetres over 25.4, so a 25.4 mm sensor
        // width becomes 1.0.
        const struct {
            const char *name;
            double value;
        } sizes[] = {{"AspectWidth", double(constants.imageWidth)},
                     {"AspectHeight", double(constants.imageHeight)},
                     {"FilmWidth", constants.sensorWidth / 25.4},
                     {"FilmHeight", constants.sensorHeight / 25.4}};
        for (const auto &size : sizes)
            QVERIFY2(sameDouble(propertyNumber(*camera, size.name), size.value), size.name);
    }
    // Left to the defaults of a new camera: the take's "Specific Distance" does not reach a still.
    QVERIFY(std::isnan(propertyNumber(*camera, "FocusSource")) ||
            propertyNumber(*camera, "FocusSource") == 0);
    // Each user property must carry exactly the flag string AU.
    for (const char *user : {"distortion_input", "focus_distance_input"}) {
        const std::optional<FbxFileView::Property> p = FbxFileView::property(*node, user);
        QVERIFY2(p && p->flags == "AU", user);
    }

    // assimp: clip planes, aspect, user properties as node metadata.
    AssimpReadback assimp;
    QVERIFY2(assimp.load(path), qPrintable(assimp.errorText()));
    // The scene must hold no animation from assimp's side either.
    QVERIFY(assimp.scene()->mNumAnimations == 0);
    const aiNode *assimpNode = assimp.findNode("ValdCameraNode");
    const aiCamera *assimpCamera = assimp.findCamera("ValdCameraNode");
    QVERIFY(assimpNode && assimpCamera);
    // Assimp holds clip planes as floats, so the doubles written are compared after float
    // rounding.
    QCOMPARE(assimpCamera->mClipPlaneNear, 0.01f);
    QCOMPARE(assimpCamera->mClipPlaneFar, 40.0f);
    // Skipped at zero height to avoid dividing by zero; 1920 by 1080 would give about 1.7778.
    if (constants.imageHeight != 0)
        QCOMPARE(assimpCamera->mAspect, float(constants.imageWidth) / constants.imageHeight);
    // assimp takes the angle from FieldOfView, which follows the lens.
    if (sample.focalLength > 0.0) {
        // For example, a 36 mm sensor width and a 20 mm lens give 2·atan(0.9) ≈ 1.4656 rad. The
        // 1e-5 tolerance allows for assimp's floats.
        const double horizontal =
            2.0 * std::atan(constants.sensorWidth / (2.0 * sample.focalLength));
        QVERIFY2(std::abs(assimpCamera->mHorizontalFOV - horizontal) < 1e-5,
                 qPrintable(QString::number(assimpCamera->mHorizontalFOV)));
    }
    // Assimp exposes the vector user property as float metadata, so K1 and K2 are compared after
    // float rounding, with a zero third component.
    QCOMPARE(AssimpReadback::metadataVector(assimpNode, "distortion_input"),
             std::optional<aiVector3D>(
                 aiVector3D(float(sample.distortionK1), float(sample.distortionK2), 0)));
    const std::optional<double> focusInput =
        AssimpReadback::metadataNumber(assimpNode, "focus_distance_input");
    QVERIFY(focusInput);
    QCOMPARE(float(*focusInput), float(sample.focusDistance));

    // The vendor's SDK: placement of the node, the lens.
    GltfReadback gltf;
    // The converter writes its glTF output into the shared temporary directory.
    QVERIFY2(gltf.convert(path, dir.path()), qPrintable(gltf.errorText()));
    const int gltfNode = gltf.nodeIndex(QStringLiteral("ValdCameraNode"));
    // The converter's own output becomes the failure message when the node is missing.
    QVERIFY2(gltfNode >= 0, qPrintable(gltf.converterOutput()));
    QVERIFY(gltf.document().value(QStringLiteral("animations")).toArray().isEmpty());
    const QJsonArray t = gltf.node(gltfNode).value(QStringLiteral("translation")).toArray();
    QCOMPARE(t.size(), 3);
    QVERIFY(std::abs(t.at(0).toDouble() - sample.x) < 1e-6);
    QVERIFY(std::abs(t.at(1).toDouble() - sample.y) < 1e-6);
    QVERIFY(std::abs(t.at(2).toDouble() - sample.z) < 1e-6);
    // The converter turns the camera from looking down +X to glTF's -Z,
    // which undoes the post-rotation: what is left is Lcl Rotation itself.
    const QJsonArray r = gltf.node(gltfNode).value(QStringLiteral("rotation")).toArray();
    QCOMPARE(r.size(), 4);
    // glTF stores quaternions as x, y, z, w, while glm::dquat takes w first, hence the reordering.
    const glm::dquat rotation(r.at(3).toDouble(), r.at(0).toDouble(), r.at(1).toDouble(),
                              r.at(2).toDouble());
    QVERIFY(checks::rotationDistance(
                rotation, checks::eulerXyz(sample.pitch, sample.yaw, sample.roll)) < 1e-6);
    // User properties come back as JSON objects, each holding its data under "value".
    const QJsonObject userProperties = gltf.userProperties(gltfNode);
    const QJsonArray distortion = userProperties.value(QStringLiteral("distortion_input"))
                                      .toObject()
                                      .value(QStringLiteral("value"))
                                      .toArray();
    // The third distortion component is written as an exact zero, so it is compared exactly.
    QCOMPARE(distortion.size(), 3);
    QVERIFY(sameDouble(distortion.at(0).toDouble(), sample.distortionK1));
    QVERIFY(sameDouble(distortion.at(1).toDouble(), sample.distortionK2));
    QCOMPARE(distortion.at(2).toDouble(), 0.0);
    QVERIFY(sameDouble(userProperties.value(QStringLiteral("focus_distance_input"))
                           .toObject()
                           .value(QStringLiteral("value"))
                           .toDouble(),
                       sample.focusDistance));
    const QJsonObject lens =
        gltf.cameraOfNode(gltfNode).value(QStringLiteral("perspective")).toObject();
    QVERIFY(!lens.isEmpty());
    // The converter writes centimetres, so 0.01 m and 40 m become 1 and 4000.
    QCOMPARE(lens.value(QStringLiteral("znear")).toDouble(), 1.0);
    QCOMPARE(lens.value(QStringLiteral("zfar")).toDouble(), 4000.0);
    // For example, a 24 mm sensor height and a 20 mm lens give 2·atan(0.6) ≈ 1.0808 rad.
    if (sample.focalLength > 0 && constants.sensorHeight > 0) {
        QVERIFY(std::abs(lens.value(QStringLiteral("yfov")).toDouble() -
                         2 * std::atan(constants.sensorHeight / (2 * sample.focalLength))) < 1e-6);
    }
}

// The test runs without a GUI application object.
QTEST_GUILESS_MAIN(StillFbxTest)
#include "StillFbxTest.moc"
