// What no reader exposes, checked on the file's own records: the camera's
// and the node's stored values and property flags, the eight curve nodes and
// their bindings, and every key of all thirteen curves with its attributes.

#include "ExportFixtures.h"
#include "FbxFileView.h"
#include "ReadbackChecks.h"
#include "TakeFbxWriter.h"

#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <cstring>
#include <iterator>

namespace {

// Passed to writeTakeFbx as its frame-rate argument and expected back as the GlobalSettings
// TimeMode; the key times below are checked at 50 frames per second.
constexpr int kFrames50 = 4;
// Five frame counts, one per sample that fixtures::take builds; each curve must hold five keys,
// key i at kCounts[i] frames, so the first key lands at 27 × kTicksPerSecond / 50 ticks.
const std::vector<std::int32_t> kCounts = {27, 28, 29, 30, 31};

// Linear interpolation (4) with the tangent mode 0x100.
constexpr std::int32_t kKeyFlags = 0x104;
// Weights of one third each, packed as two 16-bit ten-thousandths.
constexpr std::uint32_t kPackedThirds = 0x0D050D05;

// Yields NaN when the index is past the stored values or the value is not a number; NaN compares
// unequal to everything, so a missing value fails every check below instead of reading as zero.
double numberAt(const FbxFileView::Property &p, size_t index = 0) {
    return index < p.values.size() ? FbxFileView::number(p.values[index]).value_or(NAN) : NAN;
}

} // namespace

// Each test writes one take into the shared temporary directory in the row's encoding, then reads
// the file back through FbxFileView and checks the records themselves rather than what an importer
// makes of them.
class TakeFbxRecordsTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    // A directory that could not be created would make every write below fail, so the run stops
    // here.
    void initTestCase() { QVERIFY(dir.isValid()); }
    void storedValuesAndFlags_data();
    void storedValuesAndFlags();
    void everyKeyOfEveryCurve_data();
    void everyKeyOfEveryCurve();
};

// Both tests run once per encoding, so the binary and the text output must carry the same records.
void TakeFbxRecordsTest::storedValuesAndFlags_data() {
    QTest::addColumn<bool>("binary");
    QTest::newRow("binary") << true;
    QTest::newRow("ascii") << false;
}

void TakeFbxRecordsTest::storedValuesAndFlags() {
    QFETCH(bool, binary);
    const CameraConstants constants = fixtures::studioConstants();
    QList<CameraData> samples = fixtures::take(kCounts);
    const QString path = dir.filePath(checks::fileNameForRow("values_"));
    writeTakeFbx(constants, samples, path.toStdString(), binary, false, kFrames50);

    std::string error;
    // A failed read reports through error, which becomes the failure message.
    const std::optional<FbxFileView> file = FbxFileView::read(path.toStdString(), &error);
    QVERIFY2(file, error.c_str());
    // The reader detects the encoding from the file itself, so this confirms that the flag reached
    // the writer.
    QCOMPARE(file->binary(), binary);

    const fbx::Record *global = file->section("GlobalSettings");
    QVERIFY(global);
    // Returns the first value of the first GlobalSettings property with that name, or NaN when no
    // property has it.
    const auto globalValue = [&](const char *name) {
        for (const FbxFileView::Property &p : FbxFileView::properties(*global)) {
            if (p.name == name)
                return numberAt(p);
        }
        return double(NAN);
    };
    // Both scale factors must read 100; a missing one gives NaN and fails.
    QCOMPARE(globalValue("UnitScaleFactor"), 100.0);
    QCOMPARE(globalValue("OriginalUnitScaleFactor"), 100.0);
    QCOMPARE(globalValue("TimeMode"), double(kFrames50));

    const std::optional<FbxFileView::Object> node = file->object("Model", "ValdCameraNode");
    const std::optional<FbxFileView::Object> camera = file->object("NodeAttribute", "ValdCamera");
    const std::optional<FbxFileView::Object> stack =
        file->object("AnimationStack", "ValdAnimationStack");
    const std::optional<FbxFileView::Object> layer = file->object("AnimationLayer", "Layer0");
    QVERIFY(node && camera && stack && layer);
    // Exactly one camera node and one camera attribute exist, so the lookups by name above cannot
    // have picked one of several.
    QCOMPARE(file->objects("Model").size(), size_t(1));
    QCOMPARE(file->objects("NodeAttribute").size(), size_t(1));
    QCOMPARE(camera->subclass, std::string("Camera"));
    // The connection chain: the node hangs from the root id 0, the camera attribute from the node,
    // and the layer from the stack. Each list must hold exactly that one id.
    QCOMPARE(file->sourcesOf(0, "OO"), std::vector<std::int64_t>{node->id});
    QCOMPARE(file->sourcesOf(node->id, "OO"), std::vector<std::int64_t>{camera->id});
    QCOMPARE(file->sourcesOf(stack->id, "OO"), std::vector<std::int64_t>{layer->id});
    // Eight curve nodes, one for each entry of members below. Thirteen curves: two keyed channels
    // of distortion_input, one for focus_distance_input, three each for rotation and translation,
    // and one for each of the four lens properties.
    QCOMPARE(file->objects("AnimationCurveNode").size(), size_t(8));
    QCOMPARE(file->objects("AnimationCurve").size(), size_t(13));

    // The layer's curve nodes, in the order they were made its members: the
    // user properties, rotation and translation, then the lens.
    const struct {
        // References into the optionals above, which live until the end of the test.
        const FbxFileView::Object &owner;
        const char *property;
    } members[] = {{*node, "distortion_input"}, {*node, "focus_distance_input"},
                   {*node, "Lcl Rotation"},     {*node, "Lcl Translation"},
                   {*camera, "FocalLength"},    {*camera, "FilmOffsetX"},
                   {*camera, "FilmOffsetY"},    {*camera, "FocusDistance"}};
    // The comparison by index below relies on sourcesOf returning the layer's members in
    // connection order.
    const std::vector<std::int64_t> layerMembers = file->sourcesOf(layer->id, "OO");
    QCOMPARE(layerMembers.size(), std::size(members));
    for (size_t i = 0; i < std::size(members); ++i) {
        const std::optional<FbxFileView::Object> curveNode =
            file->curveNodeOf(members[i].owner, members[i].property);
        QVERIFY2(curveNode, members[i].property);
        // Position matters, not just membership: a layer whose members come in another order fails
        // here.
        QVERIFY2(curveNode->id == layerMembers[i], members[i].property);
    }

    // Owner, name, value and flags; nullptr: the writer switches no flag on,
    // the property only has to stay animatable.
    const struct {
        const FbxFileView::Object &owner;
        const char *name;
        double value;
        const char *flags;
    } expected[] = {
        {*camera, "NearPlane", 0.01, ""},
        {*camera, "FarPlane", 40.0, ""},
        {*camera, "FilmFormatIndex", 0, ""},
        {*camera, "ApertureMode", 3, ""},
        {*camera, "AspectRatioMode", 2, ""},
        {*camera, "AspectWidth", 1920, ""},
        {*camera, "AspectHeight", 1080, ""},
        {*camera, "FilmWidth", constants.sensorWidth / 25.4, ""},
        {*camera, "FilmHeight", constants.sensorHeight / 25.4, ""},
        {*camera, "FocalLength", 20.0, nullptr},
        {*camera, "FocusDistance", 100.0, "A+"},
        {*camera, "FilmOffsetX", 0.0, nullptr},
        {*camera, "FilmOffsetY", 0.0, nullptr},
        {*camera, "FocusSource", 1, ""},
        {*node, "RotationActive", 1, ""},
        {*node, "focus_distance_input", 0.0, "A+U"},
    };
    for (const auto &e : expected) {
        const std::optional<FbxFileView::Property> p = FbxFileView::property(e.owner, e.name);
        QVERIFY2(p, e.name);
        // The tolerance is relative, 1e-12 times the expected value, so an expected zero must be
        // matched exactly; FilmWidth and FilmHeight expect the sensor constants divided by 25.4.
        QVERIFY2(std::abs(numberAt(*p) - e.value) <= 1e-12 * std::abs(e.value), e.name);
        // A null flags entry only requires a leading 'A', so "A" and "A+" both pass; any other
        // entry must match exactly, the empty string included.
        const bool flagsMatch =
            e.flags ? p->flags == e.flags : p->flags.size() > 0 && p->flags[0] == 'A';
        QVERIFY2(flagsMatch, qPrintable(QStringLiteral("%1 flags \"%2\"")
                                            .arg(e.name)
                                            .arg(QString::fromStdString(p->flags))));
    }
    // Three-component properties of the node; a NaN x marks a vector whose stored values go
    // unchecked, leaving only its component count and flags.
    const struct {
        const char *name;
        double x, y, z;
        const char *flags;
    } vectors[] = {{"PostRotation", 0, -90, 0, ""},
                   {"distortion_input", 0, 0, 0, "A+U"},
                   {"Lcl Translation", NAN, NAN, NAN, "A+"},
                   {"Lcl Rotation", NAN, NAN, NAN, "A+"}};
    for (const auto &v : vectors) {
        const std::optional<FbxFileView::Property> p = FbxFileView::property(*node, v.name);
        QVERIFY2(p, v.name);
        QVERIFY2(p->values.size() == 3, v.name);
        if (!std::isnan(v.x)) {
            QCOMPARE(numberAt(*p, 0), v.x);
            QCOMPARE(numberAt(*p, 1), v.y);
            QCOMPARE(numberAt(*p, 2), v.z);
        }
        // Flags are compared on every row, including those whose values are skipped.
        QCOMPARE(p->flags, std::string(v.flags));
    }
    // Dereferenced without a check, because the loop above already verified that both properties
    // exist.
    QCOMPARE(FbxFileView::property(*node, "distortion_input")->type, std::string("Vector"));
    QCOMPARE(FbxFileView::property(*node, "focus_distance_input")->type, std::string("Number"));
}

void TakeFbxRecordsTest::everyKeyOfEveryCurve_data() {
    QTest::addColumn<bool>("binary");
    QTest::newRow("binary") << true;
    QTest::newRow("ascii") << false;
}

// Writes the take again and checks each curve, key by key, against the samples it was built from.
void TakeFbxRecordsTest::everyKeyOfEveryCurve() {
    QFETCH(bool, binary);
    QList<CameraData> samples = fixtures::take(kCounts);
    const QString path = dir.filePath(checks::fileNameForRow("keys_"));
    writeTakeFbx(fixtures::studioConstants(), samples, path.toStdString(), binary, false,
                 kFrames50);

    std::string error;
    const std::optional<FbxFileView> file = FbxFileView::read(path.toStdString(), &error);
    QVERIFY2(file, error.c_str());
    const std::optional<FbxFileView::Object> node = file->object("Model", "ValdCameraNode");
    const std::optional<FbxFileView::Object> camera = file->object("NodeAttribute", "ValdCamera");
    QVERIFY(node && camera);

    // Each expectation names its owner (camera or node), the property, an optional channel and how
    // to compute the key value from a sample.
    for (const fixtures::CurveExpectation &expected : fixtures::takeCurves()) {
        // Failure label made of the property followed by the channel; a single-channel curve has
        // no channel and leaves the second part empty.
        const QString which = QStringLiteral("%1 %2").arg(expected.property,
                                                          expected.channel ? expected.channel : "");
        const std::optional<FbxFileView::Object> curveNode =
            file->curveNodeOf(expected.onCamera ? *camera : *node, expected.property);
        QVERIFY2(curveNode, qPrintable(which));
        // A single channel is named after its property ("d|FocalLength"):
        // readers that animate lens values look for exactly that name.
        const std::optional<FbxFileView::Object> curve =
            file->curveOf(*curveNode, std::string("d|") + (expected.channel ? expected.channel
                                                                            : expected.property));
        QVERIFY2(curve, qPrintable(which));
        // readCurve parses the curve's key arrays, and consistent must hold before the keys are
        // indexed.
        const FbxFileView::Curve keys = FbxFileView::readCurve(*curve);
        QVERIFY2(keys.consistent, qPrintable(which));
        // One key per sample, five here.
        QCOMPARE(keys.keys.size(), size_t(samples.size()));
        for (int i = 0; i < samples.size(); ++i) {
            const FbxFileView::Key &key = keys.keys[size_t(i)];
            // The exact tick time for the i-th frame count at 50 fps; the stored integer may
            // differ from it by less than one tick through rounding.
            const double exactTicks = kCounts[size_t(i)] * (fixtures::kTicksPerSecond / 50.0);
            QVERIFY2(std::abs(double(key.time) - exactTicks) < 1.0, qPrintable(which));
            // Key values are stored as floats, so the expected double is narrowed the same way
            // before the exact comparison.
            QVERIFY2(key.value == float(expected.value(samples[i])), qPrintable(which));
            // Every key carries the same flags and attribute words: the first, second and fourth
            // are zero, and the third holds the packed weights.
            QVERIFY2(key.flags == kKeyFlags, qPrintable(which));
            QVERIFY2(key.data[0] == 0 && key.data[1] == 0, qPrintable(which));
            QVERIFY2(key.data[2] == kPackedThirds, qPrintable(which));
            QVERIFY2(key.data[3] == 0, qPrintable(which));
        }
    }
    // The third channel of the distortion vector is bound but never keyed.
    const std::optional<FbxFileView::Object> distortion =
        file->curveNodeOf(*node, "distortion_input");
    QVERIFY(distortion);
    QVERIFY(!file->curveOf(*distortion, "d|Z"));
}

QTEST_GUILESS_MAIN(TakeFbxRecordsTest)
#include "TakeFbxRecordsTest.moc"
