#include "FbxWriting.h"

#include <QtTest>

#include <cmath>

// Keys are added at frame numbers of a 24 fps scene; one tick per frame would
// do as well, frames read better.
namespace {

using Batches = QList<QList<int>>;

fbx::Time frame(int f) {
    return fbx::Time::fromFrame(f, fbx::TimeMode::Frames24);
}

fbx::KeyAttributes withInterpolation(fbx::Interpolation interpolation) {
    fbx::KeyAttributes attributes;
    attributes.interpolation = interpolation;
    return attributes;
}

// Adds keys at `frames` in one go, each with the value `firstValue` + its place.
void addKeys(fbx::AnimCurve &curve, const QList<int> &frames, float firstValue = 0.0f,
             const fbx::KeyAttributes &attributes = withInterpolation(fbx::Interpolation::Linear)) {
    auto times = std::make_shared<std::vector<std::int64_t>>();
    std::vector<float> values;
    for (int f : frames) {
        times->push_back(frame(f).ticks());
        values.push_back(firstValue + float(values.size()));
    }
    curve.addKeys(times, values, attributes);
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
    void keysFollowTheirTimesOnePerTime_data();
    void keysFollowTheirTimesOnePerTime();
    void attributesKeepEveryField();
    void equalAttributesShareOneRun();
    void differentAttributesSplitAndRejoinRuns();
    void curvesShareTheirTimesUntilOneChanges();
};

void FbxAnimCurveTest::keysFollowTheirTimesOnePerTime_data() {
    // Keys go in batch after batch; every key's value is its place in the
    // order of adding, over all batches.
    QTest::addColumn<Batches>("batches");
    QTest::addColumn<QList<int>>("frames"); // the curve afterwards
    QTest::addColumn<QList<int>>("values");

    QTest::newRow("in order") << Batches{{1, 2, 3}} << QList<int>{1, 2, 3} << QList<int>{0, 1, 2};
    QTest::newRow("same time twice keeps the later key")
        << Batches{{5, 6, 6, 7}} << QList<int>{5, 6, 7} << QList<int>{0, 2, 3};
    QTest::newRow("earlier time goes first")
        << Batches{{10, 11, -3}} << QList<int>{-3, 10, 11} << QList<int>{2, 0, 1};
    QTest::newRow("second batch after the first")
        << Batches{{0, 1}, {2, 3}} << QList<int>{0, 1, 2, 3} << QList<int>{0, 1, 2, 3};
    QTest::newRow("second batch in between and over earlier keys")
        << Batches{{0, 10, 20}, {10, 5}} << QList<int>{0, 5, 10, 20} << QList<int>{0, 4, 3, 2};
    QTest::newRow("empty batch") << Batches{{2}, {}} << QList<int>{2} << QList<int>{0};
}

void FbxAnimCurveTest::keysFollowTheirTimesOnePerTime() {
    QFETCH(Batches, batches);
    QFETCH(QList<int>, frames);
    QFETCH(QList<int>, values);
    CurveFixture f;
    int added = 0;
    for (const QList<int> &batch : batches) {
        addKeys(*f.curve, batch, float(added));
        added += batch.size();
    }
    QCOMPARE(f.curve->keyCount(), int(frames.size()));
    for (int i = 0; i < frames.size(); ++i) {
        QCOMPARE(f.curve->keyTime(i), frame(frames[i]));
        QCOMPARE(f.curve->keyValue(i), float(values[i]));
    }
    // Every key was added alike, so one run of attributes covers them all.
    QCOMPARE(int(f.curve->attributeRuns().size()), 1);
    QCOMPARE(f.curve->attributeRuns().front().count, int(frames.size()));
}

void FbxAnimCurveTest::attributesKeepEveryField() {
    CurveFixture f;
    const fbx::KeyAttributes set{fbx::Interpolation::Cubic,
                                 fbx::TangentMode::User,
                                 fbx::WeightedMode::All,
                                 0.25f,
                                 -0.5f,
                                 0.1f,
                                 0.2f,
                                 0.3f,
                                 0.4f};
    f.curve->addKeys(std::make_shared<std::vector<std::int64_t>>(1, frame(3).ticks()), {1.5f}, set);
    QCOMPARE(f.curve->keyValue(0), 1.5f);
    const fbx::KeyAttributes a = f.curve->keyAttributes(0);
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
    QList<int> frames;
    for (int i = 0; i < 1000; ++i)
        frames.append(i);
    addKeys(*f.curve, frames.mid(0, 600));
    addKeys(*f.curve, frames.mid(600));
    QCOMPARE(f.curve->keyCount(), 1000);
    QCOMPARE(int(f.curve->attributeRuns().size()), 1);
    QCOMPARE(f.curve->attributeRuns().front().attributes.interpolation, fbx::Interpolation::Linear);
    // NaN slopes compare bit for bit, so they still share a run.
    CurveFixture g;
    fbx::KeyAttributes nanSlope = withInterpolation(fbx::Interpolation::Cubic);
    nanSlope.data0 = std::nanf("");
    addKeys(*g.curve, {0, 1}, 0.0f, nanSlope);
    addKeys(*g.curve, {2}, 0.0f, nanSlope);
    QCOMPARE(int(g.curve->attributeRuns().size()), 1);
}

// One key added differently in the middle splits the run in three; adding
// it back as before joins them again, and the keys keep their own
// attributes throughout.
void FbxAnimCurveTest::differentAttributesSplitAndRejoinRuns() {
    CurveFixture f;
    addKeys(*f.curve, {0, 1, 2, 3, 4});
    addKeys(*f.curve, {2}, 0.0f, withInterpolation(fbx::Interpolation::Constant));
    QCOMPARE(f.curve->keyCount(), 5);
    QCOMPARE(int(f.curve->attributeRuns().size()), 3);
    QCOMPARE(f.curve->keyAttributes(1).interpolation, fbx::Interpolation::Linear);
    QCOMPARE(f.curve->keyAttributes(2).interpolation, fbx::Interpolation::Constant);
    QCOMPARE(f.curve->keyAttributes(3).interpolation, fbx::Interpolation::Linear);

    addKeys(*f.curve, {2});
    QCOMPARE(int(f.curve->attributeRuns().size()), 1);
    QCOMPARE(f.curve->attributeRuns().front().count, 5);
}

// A take's curves hold one array of key times between them; keys added to
// one curve later leave the others' keys as they were.
void FbxAnimCurveTest::curvesShareTheirTimesUntilOneChanges() {
    CurveFixture f;
    fbx::AnimCurve *other = fbx::AnimCurve::create(*f.scene, "");
    const fbx::SharedKeyTimes times = std::make_shared<std::vector<std::int64_t>>(
        std::vector<std::int64_t>{frame(0).ticks(), frame(1).ticks(), frame(2).ticks()});
    const fbx::KeyAttributes linear = withInterpolation(fbx::Interpolation::Linear);
    f.curve->addKeys(times, {1.0f, 2.0f, 3.0f}, linear);
    other->addKeys(times, {4.0f, 5.0f, 6.0f}, linear);
    QCOMPARE(f.curve->keyTimes().data(), other->keyTimes().data());

    addKeys(*f.curve, {1, 5}, 7.0f);
    QCOMPARE(f.curve->keyCount(), 4);
    QCOMPARE(f.curve->keyValue(1), 7.0f);
    QCOMPARE(other->keyTimes(), *times);
    QCOMPARE(other->keyValue(1), 5.0f);
}

QTEST_GUILESS_MAIN(FbxAnimCurveTest)
#include "FbxAnimCurveTest.moc"
