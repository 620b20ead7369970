// Takes at the edges: no samples, one sample, repeated and wrapping time
// codes, start at zero, a time code that goes back, zero constants. Each is
// written in both encodings; the counts written back into the caller's list
// and every key of the file are checked, and both independent readers must
// still open the file and find the camera node.

#include "AssimpReadback.h"
#include "ExportFixtures.h"
#include "FbxFileView.h"
#include "GltfReadback.h"
#include "ReadbackChecks.h"
#include "TakeFbxWriter.h"

#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <limits>

namespace {

// These are time-mode codes passed to writeTakeFbx, and secondsPerFrame gives the frame length
// each one implies.
constexpr int kFrames24 = 11;
constexpr int kPal = 10;
constexpr int kNtscDropFrame = 8;
constexpr int kFrames50 = 4;
constexpr int kFrames60 = 3;
constexpr int kIntMax = std::numeric_limits<std::int32_t>::max();
constexpr int kIntMin = std::numeric_limits<std::int32_t>::min();

// Drop-frame uses 1001/30000 s, so frame 30 lies at 1.001 s. An unknown mode yields NaN, which
// then fails every key-time comparison.
double secondsPerFrame(int timeMode) {
    switch (timeMode) {
    case kFrames24:
        return 1.0 / 24;
    case kPal:
        return 1.0 / 25;
    case kNtscDropFrame:
        return 1001.0 / 30000;
    case kFrames50:
        return 1.0 / 50;
    case kFrames60:
        return 1.0 / 60;
    }
    return NAN;
}

// Reads the counts back after writing, because the writer may rewrite timecodeFrames in the
// caller's list.
QList<int> countsOf(const QList<CameraData> &samples) {
    QList<int> counts;
    for (const CameraData &s : samples)
        counts.append(s.timecodeFrames);
    return counts;
}

// Both readers open the file and find the camera node.
void checkReadersOpen(const QString &path, const QString &workDir) {
    // QVERIFY only returns from this helper, not from the test, so callers that continue must
    // check QTest::currentTestFailed afterwards.
    AssimpReadback assimp;
    QVERIFY2(assimp.load(path), qPrintable(assimp.errorText()));
    QVERIFY(assimp.findNode("ValdCameraNode"));
    GltfReadback gltf;
    QVERIFY2(gltf.convert(path, workDir), qPrintable(gltf.errorText()));
    QVERIFY2(gltf.nodeIndex(QStringLiteral("ValdCameraNode")) >= 0,
             qPrintable(gltf.converterOutput()));
}

} // namespace

// All rows and slots share one temporary directory, checked in initTestCase.
class TakeFbxEdgeCasesTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }
    void keysOfUnusualTakes_data();
    void keysOfUnusualTakes();
    void emptyTakeKeepsItsStartValues_data();
    void emptyTakeKeepsItsStartValues();
    void zeroConstantsStillOpen_data();
    void zeroConstantsStillOpen();
};

void TakeFbxEdgeCasesTest::keysOfUnusualTakes_data() {
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<bool>("startAtZero");
    QTest::addColumn<int>("timeMode");
    QTest::addColumn<QList<int>>("writtenBack");  // the caller's counts afterwards
    QTest::addColumn<QList<qint64>>("keyFrames"); // in time order
    QTest::addColumn<QList<int>>("keySamples");   // whose values each key holds

    QTest::newRow("empty take") << QList<int>{} << false << kFrames50 << QList<int>{}
                                << QList<qint64>{} << QList<int>{};
    QTest::newRow("one sample") << QList<int>{500} << false << kFrames24 << QList<int>{500}
                                << QList<qint64>{500} << QList<int>{0};
    QTest::newRow("one sample at zero") << QList<int>{500} << true << kFrames24 << QList<int>{500}
                                        << QList<qint64>{0} << QList<int>{0};
    // Repeated counts are bumped one past the previous one, so 0,0,0,0,0 becomes 0,1,2,3,4.
    QTest::newRow("all counts equal")
        << QList<int>{0, 0, 0, 0, 0} << false << kFrames60 << QList<int>{0, 1, 2, 3, 4}
        << QList<qint64>{0, 1, 2, 3, 4} << QList<int>{0, 1, 2, 3, 4};
    // The bumped second sample collides with the third at 101, and only the third's values are
    // keyed there; sample 1 gets no key.
    QTest::newRow("first count repeated")
        << QList<int>{100, 100, 101, 102} << false << kPal << QList<int>{100, 101, 101, 102}
        << QList<qint64>{100, 101, 102} << QList<int>{0, 2, 3};
    QTest::newRow("start at zero")
        << QList<int>{250, 251, 252} << true << kFrames50 << QList<int>{250, 251, 252}
        << QList<qint64>{0, 1, 2} << QList<int>{0, 1, 2};
    QTest::newRow("without start at zero")
        << QList<int>{250, 251, 252} << false << kFrames50 << QList<int>{250, 251, 252}
        << QList<qint64>{250, 251, 252} << QList<int>{0, 1, 2};
    // Start-at-zero is measured from the first sample, 250, so 240 lands at -10. Keys are in time
    // order, so sample 2 comes first.
    QTest::newRow("count goes back")
        << QList<int>{250, 251, 240} << true << kFrames50 << QList<int>{250, 251, 240}
        << QList<qint64>{-10, 0, 1} << QList<int>{2, 0, 1};
    QTest::newRow("drop-frame rate")
        << QList<int>{29, 30} << false << kNtscDropFrame << QList<int>{29, 30}
        << QList<qint64>{29, 30} << QList<int>{0, 1};
    // The bump past the 32-bit maximum wraps to the minimum in the caller's list, yet the keys
    // stay one frame apart.
    QTest::newRow("repeated count wraps at the 32-bit limit")
        << QList<int>{kIntMax, kIntMax} << true << kFrames24 << QList<int>{kIntMax, kIntMin}
        << QList<qint64>{0, 1} << QList<int>{0, 1};
    // Starting at zero from the lowest count must give keys 0 and 1 without overflow.
    QTest::newRow("lowest count at zero")
        << QList<int>{kIntMin, kIntMin + 1} << true << kFrames24 << QList<int>{kIntMin, kIntMin + 1}
        << QList<qint64>{0, 1} << QList<int>{0, 1};
}

void TakeFbxEdgeCasesTest::keysOfUnusualTakes() {
    QFETCH(QList<int>, counts);
    QFETCH(bool, startAtZero);
    QFETCH(int, timeMode);
    QFETCH(QList<int>, writtenBack);
    QFETCH(QList<qint64>, keyFrames);
    QFETCH(QList<int>, keySamples);

    // Every row is written in both encodings, binary first, each from freshly built samples.
    for (bool binary : {true, false}) {
        const QString encoding = binary ? QStringLiteral("binary") : QStringLiteral("ascii");
        QList<CameraData> samples =
            fixtures::take(std::vector<std::int32_t>(counts.begin(), counts.end()));
        // The untouched copy supplies the expected key values, since the writer may rewrite the
        // list's counts.
        const QList<CameraData> original = samples;
        const QString path = dir.filePath(encoding + "_" + checks::fileNameForRow());
        writeTakeFbx(fixtures::studioConstants(), samples, path.toStdString(), binary, startAtZero,
                     timeMode);
        QCOMPARE(countsOf(samples), writtenBack);

        std::string error;
        const std::optional<FbxFileView> file = FbxFileView::read(path.toStdString(), &error);
        QVERIFY2(file, error.c_str());
        const std::optional<FbxFileView::Object> node = file->object("Model", "ValdCameraNode");
        const std::optional<FbxFileView::Object> camera =
            file->object("NodeAttribute", "ValdCamera");
        QVERIFY(node && camera);
        // Eight curve nodes exist in every row, even with no samples.
        QCOMPARE(file->objects("AnimationCurveNode").size(), size_t(8));
        // Curves without keys may be left out of the file: assimp crashes on them.
        const size_t curveCount = file->objects("AnimationCurve").size();
        // Thirteen curves are expected, or none at all, but only when the take has no keys.
        QVERIFY(curveCount == 13 || (keyFrames.isEmpty() && curveCount == 0));

        // A null channel means a single-valued property, looked up with an empty curve name;
        // otherwise names take the form "d|" plus the channel.
        for (const fixtures::CurveExpectation &expected : fixtures::takeCurves()) {
            const QString which =
                QStringLiteral("%1 %2 %3")
                    .arg(encoding, expected.property, expected.channel ? expected.channel : "");
            const std::optional<FbxFileView::Object> curveNode =
                file->curveNodeOf(expected.onCamera ? *camera : *node, expected.property);
            QVERIFY2(curveNode, qPrintable(which));
            const std::optional<FbxFileView::Object> curve =
                file->curveOf(*curveNode, expected.channel ? std::string("d|") + expected.channel
                                                           : std::string());
            // When no curves were written, only the curve node's presence is checked.
            if (curveCount == 0)
                continue;
            QVERIFY2(curve, qPrintable(which));
            const FbxFileView::Curve keys = FbxFileView::readCurve(*curve);
            QVERIFY2(keys.consistent || keys.keys.empty(), qPrintable(which));
            QCOMPARE(keys.keys.size(), size_t(keyFrames.size()));
            for (int k = 0; k < keyFrames.size(); ++k) {
                // Expected ticks are frame × seconds per frame × ticks per second. The one-tick
                // tolerance allows the file's integer times to be rounded.
                const double exactTicks =
                    keyFrames[k] * secondsPerFrame(timeMode) * fixtures::kTicksPerSecond;
                QVERIFY2(std::abs(double(keys.keys[size_t(k)].time) - exactTicks) <= 1.0,
                         qPrintable(which + QStringLiteral(" key %1").arg(k)));
                // keySamples picks which original sample each key holds, and its field is compared
                // exactly after float rounding.
                QVERIFY2(keys.keys[size_t(k)].value ==
                             float(expected.value(original[keySamples[k]])),
                         qPrintable(which + QStringLiteral(" key %1").arg(k)));
            }
        }
        checkReadersOpen(path, dir.path());
        // Stops before the second encoding once anything has failed, since the helper's QVERIFY
        // does not end the test.
        if (QTest::currentTestFailed())
            return;
    }
}

void TakeFbxEdgeCasesTest::emptyTakeKeepsItsStartValues_data() {
    QTest::addColumn<bool>("binary");
    QTest::newRow("binary") << true;
    QTest::newRow("ascii") << false;
}

// An empty take, started at zero, in each encoding.
void TakeFbxEdgeCasesTest::emptyTakeKeepsItsStartValues() {
    QFETCH(bool, binary);
    QList<CameraData> samples;
    const QString path = dir.filePath(checks::fileNameForRow("empty_"));
    writeTakeFbx(fixtures::studioConstants(), samples, path.toStdString(), binary, true, kFrames50);

    std::string error;
    const std::optional<FbxFileView> file = FbxFileView::read(path.toStdString(), &error);
    QVERIFY2(file, error.c_str());
    // The animation stack and layer must exist even without any samples.
    QVERIFY(file->object("AnimationStack", "ValdAnimationStack"));
    QVERIFY(file->object("AnimationLayer", "Layer0"));
    const std::optional<FbxFileView::Object> node = file->object("Model", "ValdCameraNode");
    const std::optional<FbxFileView::Object> camera = file->object("NodeAttribute", "ValdCamera");
    QVERIFY(node && camera);
    // These are start values the properties must hold when no sample sets them. Each is compared
    // exactly, and a property may carry more components than are listed.
    const struct {
        const FbxFileView::Object &owner;
        const char *name;
        std::vector<double> values;
    } expected[] = {{*camera, "FocalLength", {20.0}},
                    {*camera, "FocusDistance", {100.0}},
                    {*camera, "FocusSource", {1}},
                    {*node, "distortion_input", {0, 0, 0}},
                    {*node, "focus_distance_input", {0.0}}};
    for (const auto &e : expected) {
        const std::optional<FbxFileView::Property> p = FbxFileView::property(e.owner, e.name);
        QVERIFY2(p, e.name);
        // Checking the size first keeps the loop below from indexing past the stored values.
        QVERIFY2(p->values.size() >= e.values.size(), e.name);
        for (size_t i = 0; i < e.values.size(); ++i)
            QCOMPARE(FbxFileView::number(p->values[i]), std::optional<double>(e.values[i]));
    }
    checkReadersOpen(path, dir.path());
}

void TakeFbxEdgeCasesTest::zeroConstantsStillOpen_data() {
    QTest::addColumn<bool>("binary");
    QTest::newRow("binary") << true;
    QTest::newRow("ascii") << false;
}

void TakeFbxEdgeCasesTest::zeroConstantsStillOpen() {
    QFETCH(bool, binary);
    QList<CameraData> samples = fixtures::take({10, 11, 12});
    const QString path = dir.filePath(checks::fileNameForRow("zero_constants_"));
    // Default-constructed constants with three samples at 24 fps, without starting at zero.
    writeTakeFbx(CameraConstants{}, samples, path.toStdString(), binary, false, kFrames24);

    checkReadersOpen(path, dir.path());
    // Stops here if either reader failed, so the node index below is known to exist.
    if (QTest::currentTestFailed())
        return;
    // The vendor's SDK still sees a camera with a usable lens.
    GltfReadback gltf;
    QVERIFY2(gltf.convert(path, dir.path()), qPrintable(gltf.errorText()));
    const QJsonObject lens = gltf.cameraOfNode(gltf.nodeIndex(QStringLiteral("ValdCameraNode")))
                                 .value(QStringLiteral("perspective"))
                                 .toObject();
    QVERIFY(!lens.isEmpty());
    QVERIFY(std::isfinite(lens.value(QStringLiteral("yfov")).toDouble()));
    QVERIFY(std::isfinite(lens.value(QStringLiteral("aspectRatio")).toDouble()));
}

// The test runs without a GUI application object.
QTEST_GUILESS_MAIN(TakeFbxEdgeCasesTest)
#include "TakeFbxEdgeCasesTest.moc"
