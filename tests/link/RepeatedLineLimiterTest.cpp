// The console's limit on repeated lines, on a clock the test moves by hand.

#include "RepeatedLineLimiter.h"
#include "StdoutCapture.h"

#include <QtTest>

namespace {
// One step of a script: at the given millisecond, a line comes (times of it), or, with times 0,
// a worker pass ends and prints what is due.
struct Step {
    // The clock value lines() sets before acting on this step, so each step sees the limiter at
    // exactly this millisecond.
    std::int64_t at;
    // A null prefix marks a printDue step; lines() then ignores text and times.
    const char *prefix;
    const char *text;
    // How many identical lines this one print call stands for; a count of 0 prints nothing, as the
    // last row checks.
    std::uint64_t times;
};
} // namespace

// Lets the QTest column below hold a vector of these steps.
Q_DECLARE_METATYPE(QVector<Step>)

class RepeatedLineLimiterTest : public QObject {
    Q_OBJECT

private slots:
    void lines_data();
    void lines();
};

void RepeatedLineLimiterTest::lines_data() {
    QTest::addColumn<QVector<Step>>("steps");
    QTest::addColumn<QByteArray>("console");
    const char *read = "vkxNetReadParams: ";
    const char *other = "vkxNetReadConstants: ";
    const char *bad = "Invalid version !";
    const char *failed = "Operation failed !";

    QTest::newRow("the first at once")
        << QVector<Step>{{0, read, bad, 1}} << QByteArray("vkxNetReadParams: Invalid version !\n");
    // The line at 0 prints at once; those at 10 and 999 are held. The one at 1000 ends the second
    // begun at 0 and joins the held ones, so the count printed is 3, not a fresh line.
    QTest::newRow("repeats within the second held back, then printed with their count")
        << QVector<Step>{{0, read, bad, 1},
                         {10, read, bad, 1},
                         {999, read, bad, 1},
                         {1000, read, bad, 1}}
        << QByteArray("vkxNetReadParams: Invalid version !\n"
                      "vkxNetReadParams: Invalid version ! (repeated 3 times)\n");
    // The pass at 999 is still inside the second begun at 0, so it prints nothing. The four held
    // at 5 come out once at a later pass, and the last pass finds nothing left.
    QTest::newRow("held-back count printed by the pass once its second is over")
        << QVector<Step>{{0, read, bad, 1},
                         {5, read, bad, 4},
                         {999, nullptr, nullptr, 0},
                         {1005, nullptr, nullptr, 0},
                         {1500, nullptr, nullptr, 0}}
        << QByteArray("vkxNetReadParams: Invalid version !\n"
                      "vkxNetReadParams: Invalid version ! (repeated 4 times)\n");
    // One print call of seven yields a single line now, and the pass at 1000 reports the other
    // six.
    QTest::newRow("several at once: one line, the rest held back")
        << QVector<Step>{{0, read, bad, 7}, {1000, nullptr, nullptr, 0}}
        << QByteArray("vkxNetReadParams: Invalid version !\n"
                      "vkxNetReadParams: Invalid version ! (repeated 6 times)\n");
    // The pass at 1000 finds nothing held and prints nothing. By 5000 the line counts as new again
    // and prints plainly, with no repeat count.
    QTest::newRow("after a quiet second, a fresh first line")
        << QVector<Step>{{0, read, bad, 1}, {1000, nullptr, nullptr, 0}, {5000, read, bad, 1}}
        << QByteArray("vkxNetReadParams: Invalid version !\n"
                      "vkxNetReadParams: Invalid version !\n");
    // Each prefix and text pair is limited on its own. A pair held back once comes out as its
    // plain line rather than as "repeated 1 times".
    QTest::newRow("other function or status: a line of its own")
        << QVector<Step>{{0, read, bad, 1},          {1, other, bad, 1}, {2, read, failed, 1},
                         {3, read, bad, 1},          {4, other, bad, 1}, {5, read, failed, 1},
                         {1002, nullptr, nullptr, 0}}
        << QByteArray("vkxNetReadParams: Invalid version !\n"
                      "vkxNetReadConstants: Invalid version !\n"
                      "vkxNetReadParams: Operation failed !\n"
                      "vkxNetReadParams: Invalid version !\n" // each came once more
                      "vkxNetReadConstants: Invalid version !\n"
                      "vkxNetReadParams: Operation failed !\n");
    QTest::newRow("none at all prints nothing") << QVector<Step>{{0, read, bad, 0}} << QByteArray();
}

void RepeatedLineLimiterTest::lines() {
    QFETCH(QVector<Step>, steps);
    QFETCH(QByteArray, console);
    // The lambda reads now by reference, so assigning now in the loop moves the limiter's clock.
    std::int64_t now = 0;
    RepeatedLineLimiter limiter([&now] { return now; });
    StdoutCapture capture;
    for (const Step &step : steps) {
        now = step.at;
        if (step.prefix)
            limiter.print(step.prefix, step.text, step.times);
        else
            limiter.printDue();
    }
    // The whole console text is compared, so an extra line, order change or wrong count fails the
    // row.
    QCOMPARE(capture.finish(), console);
}

QTEST_GUILESS_MAIN(RepeatedLineLimiterTest)
#include "RepeatedLineLimiterTest.moc"
