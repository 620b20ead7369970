#include "FbxSdk.h"

#include <QtTest>

#include <cmath>

// Keys are added at frame numbers of a 24 fps scene; one tick per frame would
// do as well, frames read better.
namespace {

fbx::Time frame(int f) {
    return fbx::Time::fromFrame(f, fbx::TimeMode::Frames24);
}

// Sets key `index` the way the take writer does, with `value`.
void setLinear(fbx::AnimCurve &curve, int index, fbx::Time time, float value) {
    curve.keySet(index, time, value, fbx::Interpolation::Linear, fbx::TangentMode::Auto, 0.0f, 0.0f,
                 fbx::WeightedMode::None, fbx::kDefaultWeight, fbx::kDefaultWeight, 0.0f, 0.0f);
}

struct CurveFixture {
    fbx::Manager manager;
    fbx::Scene *scene = fbx::Scene::create(manager, "Scene");
    fbx::AnimCurve *curve = fbx::AnimCurve::create(*scene, "");
};

} // namespace

class FbxAnimCurveTest : public QObject {
    Q_OBJECT

private slots:
    void keysStaySortedOnePerTime_data();
    void keysStaySortedOnePerTime();
    void keySetKeepsEveryField();
    void equalAttributesShareOneRun();
    void differentAttributesSplitAndRejoinRuns();
    void keySetToAnotherTimeMovesTheKey();
    void keySetOutOfRangeChangesNothing();
};

void FbxAnimCurveTest::keysStaySortedOnePerTime_data() {
    QTest::addColumn<QList<int>>("frames");       // added in this order, each set to its frame
    QTest::addColumn<QList<int>>("indices");      // what each keyAdd answered
    QTest::addColumn<QList<int>>("sortedFrames"); // the curve afterwards

    QTest::newRow("in order") << QList<int>{1, 2, 3} << QList<int>{0, 1, 2} << QList<int>{1, 2, 3};
    QTest::newRow("same time twice gives the same index")
        << QList<int>{5, 6, 6, 7} << QList<int>{0, 1, 1, 2} << QList<int>{5, 6, 7};
    QTest::newRow("earlier time goes first")
        << QList<int>{10, 11, -3} << QList<int>{0, 1, 0} << QList<int>{-3, 10, 11};
    QTest::newRow("time in between")
        << QList<int>{0, 10, 5} << QList<int>{0, 1, 1} << QList<int>{0, 5, 10};
    QTest::newRow("earlier existing time")
        << QList<int>{0, 10, 5, 0} << QList<int>{0, 1, 1, 0} << QList<int>{0, 5, 10};
}

void FbxAnimCurveTest::keysStaySortedOnePerTime() {
    QFETCH(QList<int>, frames);
    QFETCH(QList<int>, indices);
    QFETCH(QList<int>, sortedFrames);
    CurveFixture f;
    QList<int> answered;
    for (int fr : frames) {
        f.curve->keyModifyBegin();
        const int index = f.curve->keyAdd(frame(fr));
        setLinear(*f.curve, index, frame(fr), float(fr));
        f.curve->keyModifyEnd();
        answered.append(index);
    }
    QCOMPARE(answered, indices);
    QCOMPARE(f.curve->keyCount(), int(sortedFrames.size()));
    for (int i = 0; i < sortedFrames.size(); ++i) {
        QCOMPARE(f.curve->keyTime(i), frame(sortedFrames[i]));
        QCOMPARE(f.curve->keyValue(i), float(sortedFrames[i]));
    }
    // Every key was set alike, so one run of attributes covers them all.
    QCOMPARE(int(f.curve->attributeRuns().size()), 1);
    QCOMPARE(f.curve->attributeRuns().front().count, int(sortedFrames.size()));
}

void FbxAnimCurveTest::keySetKeepsEveryField() {
    CurveFixture f;
    const int index = f.curve->keyAdd(frame(3));
    f.curve->keySet(index, frame(3), 1.5f, fbx::Interpolation::Cubic, fbx::TangentMode::User, 0.25f,
                    -0.5f, fbx::WeightedMode::All, 0.1f, 0.2f, 0.3f, 0.4f);
    QCOMPARE(f.curve->keyValue(index), 1.5f);
    const fbx::KeyAttributes a = f.curve->keyAttributes(index);
    QCOMPARE(a.interpolation, fbx::Interpolation::Cubic);
    QCOMPARE(a.tangentMode, fbx::TangentMode::User);
    QCOMPARE(a.weightedMode, fbx::WeightedMode::All);
    QCOMPARE(a.data0, 0.25f);
    QCOMPARE(a.data1, -0.5f);
    QCOMPARE(a.weight0, 0.1f);
    QCOMPARE(a.weight1, 0.2f);
    QCOMPARE(a.velocity0, 0.3f);
    QCOMPARE(a.velocity1, 0.4f);
}

void FbxAnimCurveTest::equalAttributesShareOneRun() {
    CurveFixture f;
    for (int i = 0; i < 1000; ++i)
        setLinear(*f.curve, f.curve->keyAdd(frame(i)), frame(i), float(i));
    QCOMPARE(f.curve->keyCount(), 1000);
    QCOMPARE(int(f.curve->attributeRuns().size()), 1);
    QCOMPARE(f.curve->attributeRuns().front().attributes.interpolation, fbx::Interpolation::Linear);
    // NaN slopes compare bit for bit, so they still share a run.
    CurveFixture g;
    for (int i = 0; i < 3; ++i)
        g.curve->keySet(g.curve->keyAdd(frame(i)), frame(i), 0.0f, fbx::Interpolation::Cubic,
                        fbx::TangentMode::User, std::nanf(""), 0.0f);
    QCOMPARE(int(g.curve->attributeRuns().size()), 1);
}

// One key set differently in the middle splits the run in three; setting it
// back joins them again, and the keys keep their own attributes throughout.
void FbxAnimCurveTest::differentAttributesSplitAndRejoinRuns() {
    CurveFixture f;
    for (int i = 0; i < 5; ++i)
        setLinear(*f.curve, f.curve->keyAdd(frame(i)), frame(i), 0.0f);
    f.curve->keySet(2, frame(2), 0.0f, fbx::Interpolation::Constant);
    QCOMPARE(int(f.curve->attributeRuns().size()), 3);
    QCOMPARE(f.curve->keyAttributes(1).interpolation, fbx::Interpolation::Linear);
    QCOMPARE(f.curve->keyAttributes(2).interpolation, fbx::Interpolation::Constant);
    QCOMPARE(f.curve->keyAttributes(3).interpolation, fbx::Interpolation::Linear);

    // A new key in the middle starts with the defaults of a new key.
    const int added = f.curve->keyAdd(fbx::Time(frame(3).ticks() + 1));
    QCOMPARE(added, 4);
    QCOMPARE(f.curve->keyAttributes(added).interpolation, fbx::Interpolation::Cubic);
    QCOMPARE(f.curve->keyAttributes(5).interpolation, fbx::Interpolation::Linear);
    QCOMPARE(int(f.curve->attributeRuns().size()), 5);

    setLinear(*f.curve, 2, frame(2), 0.0f);
    setLinear(*f.curve, added, fbx::Time(frame(3).ticks() + 1), 0.0f);
    QCOMPARE(int(f.curve->attributeRuns().size()), 1);
    QCOMPARE(f.curve->attributeRuns().front().count, 6);
}

void FbxAnimCurveTest::keySetToAnotherTimeMovesTheKey() {
    CurveFixture f;
    for (int i = 0; i < 4; ++i)
        setLinear(*f.curve, f.curve->keyAdd(frame(i * 10)), frame(i * 10), float(i));
    // Key 0 (frame 0) moves behind frame 20; key 3 (frame 30) then takes frame 10's place.
    setLinear(*f.curve, 0, frame(25), 9.0f);
    QCOMPARE(f.curve->keyCount(), 4);
    QCOMPARE(f.curve->keyTime(2), frame(25));
    QCOMPARE(f.curve->keyValue(2), 9.0f);
    setLinear(*f.curve, 3, frame(10), 7.0f);
    QCOMPARE(f.curve->keyCount(), 3);
    QCOMPARE(f.curve->keyTime(0), frame(10));
    QCOMPARE(f.curve->keyValue(0), 7.0f);
    QCOMPARE(f.curve->keyTime(1), frame(20));
    QCOMPARE(f.curve->keyTime(2), frame(25));
    int covered = 0;
    for (const auto &run : f.curve->attributeRuns())
        covered += run.count;
    QCOMPARE(covered, 3);
}

void FbxAnimCurveTest::keySetOutOfRangeChangesNothing() {
    CurveFixture f;
    setLinear(*f.curve, f.curve->keyAdd(frame(1)), frame(1), 1.0f);
    setLinear(*f.curve, 1, frame(2), 2.0f);
    setLinear(*f.curve, -1, frame(2), 2.0f);
    QCOMPARE(f.curve->keyCount(), 1);
    QCOMPARE(f.curve->keyValue(0), 1.0f);
}

QTEST_GUILESS_MAIN(FbxAnimCurveTest)
#include "FbxAnimCurveTest.moc"
