/*
 * Checks that Time::fromFrame turns a frame number and TimeMode into an exact tick count. Each
 * data row pairs a frame and mode with the expected ticks, and the NTSC rows cover rounding to the
 * nearest tick, sign symmetry, 32-bit extremes and freedom from drift. Default and unknown modes
 * run at 30 fps, and a frame too far away saturates rather than wrapping.
 */
#include "format/FbxTime.h"

#include <QtTest>

using fbx::Time;
using fbx::TimeMode;

Q_DECLARE_METATYPE(fbx::TimeMode)

class FbxTimeTest : public QObject {
    Q_OBJECT

private slots:
    void timeOfFrame_data();
    void timeOfFrame();
    void ntscFramesDoNotDrift();
};

void FbxTimeTest::timeOfFrame_data() {
    QTest::addColumn<qint64>("frame");
    QTest::addColumn<TimeMode>("mode");
    QTest::addColumn<qint64>("ticks");

    const qint64 second = Time::kTicksPerSecond;
    QTest::newRow("24 fps, frame 24 is one second") << qint64(24) << TimeMode::Frames24 << second;
    // Frame 24 is one second, so frame 1 is a 24th of kTicksPerSecond.
    QTest::newRow("24 fps, frame 1") << qint64(1) << TimeMode::Frames24 << qint64(1924423250);
    QTest::newRow("PAL, frame 25 is one second") << qint64(25) << TimeMode::PAL << second;
    QTest::newRow("50 fps, frame 251 is 5.02 s")
        << qint64(251) << TimeMode::Frames50 << qint64(251) * 923723160;
    QTest::newRow("60 fps, one hour") << qint64(216000) << TimeMode::Frames60 << 3600 * second;
    QTest::newRow("NTSC, frame 30 is 1.001 s exactly")
        << qint64(30) << TimeMode::NTSC_DropFrame << qint64(46232344158);
    // At 30000/1001 fps, frame n lasts n·1001/30000 s, which is not a whole tick count. Rounding
    // to the nearest tick goes up for frame 1 and down for frame 2.
    QTest::newRow("NTSC, frame 1 rounds up to the nearest tick")
        << qint64(1) << TimeMode::NTSC_DropFrame << qint64(1541078139);
    QTest::newRow("NTSC, frame 2 rounds down")
        << qint64(2) << TimeMode::NTSC_DropFrame << qint64(3082156277);
    // Rounding is symmetric about zero, so negative frames give the negated tick count.
    QTest::newRow("NTSC, frame -1 mirrors frame 1")
        << qint64(-1) << TimeMode::NTSC_DropFrame << qint64(-1541078139);
    // Drop frame affects timing only here: frame 1800 is exactly 60.06 s, with no frames skipped.
    QTest::newRow("NTSC, no frame skipped at the minute")
        << qint64(1800) << TimeMode::NTSC_DropFrame << qint64(60060) * second / 1000;
    QTest::newRow("NTSC, largest 32-bit frame number")
        << qint64(2147483647) << TimeMode::NTSC_DropFrame << qint64(3309440101392699474);
    // -2147483648 is one frame further from zero than 2147483647, so its magnitude exceeds the
    // maximum's by about one frame.
    QTest::newRow("NTSC, smallest 32-bit frame number")
        << qint64(-2147483648LL) << TimeMode::NTSC_DropFrame << qint64(-3309440102933777613);
    QTest::newRow("frame 0 in any mode") << qint64(0) << TimeMode::PAL << qint64(0);
    QTest::newRow("default mode runs at 30 fps") << qint64(30) << TimeMode::DefaultMode << second;
    QTest::newRow("unknown mode runs at 30 fps")
        << qint64(30) << static_cast<TimeMode>(99) << second;
    // The product would overflow, so the result clamps to the largest tick count.
    QTest::newRow("far frame saturates instead of overflowing")
        << std::numeric_limits<qint64>::max() << TimeMode::Frames24
        << std::numeric_limits<qint64>::max();
}

void FbxTimeTest::timeOfFrame() {
    QFETCH(qint64, frame);
    QFETCH(TimeMode, mode);
    QFETCH(qint64, ticks);
    QCOMPARE(qint64(Time::fromFrame(frame, mode).ticks()), ticks);
}

// Each frame's time is rounded on its own, never built from the frame before,
// so an hour of frames ends exactly where the exact arithmetic puts it.
void FbxTimeTest::ntscFramesDoNotDrift() {
    const qint64 hourOfFrames = 107892; // 3600 s * 30000 / 1001, rounded down
    const qint64 previous = Time::fromFrame(hourOfFrames - 1, TimeMode::NTSC_DropFrame).ticks();
    const qint64 last = Time::fromFrame(hourOfFrames, TimeMode::NTSC_DropFrame).ticks();
    QCOMPARE(last, qint64(166270002529831));
    // Each frame is rounded separately, so consecutive frames differ by one of the two integers
    // around the exact frame length.
    QVERIFY(last - previous == 1541078138 || last - previous == 1541078139);
}

QTEST_GUILESS_MAIN(FbxTimeTest)
#include "FbxTimeTest.moc"
