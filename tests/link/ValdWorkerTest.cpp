// A real ValdWorker on its own QThread, fed through real UDP sockets on 127.0.0.1. Its signals
// reach the test thread through queued connections, as they reach the main window.

#include "ValdWorker.h"
#include "LinkTestSupport.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

// Receives the worker's signals on the test thread, queued, as the main window does.
class Relay : public QObject {
    Q_OBJECT
signals:
    void sample(CameraData data);
    void constants(CameraConstants constants);
    void finished();
};

class WorkerRig {
public:
    explicit WorkerRig(std::uint16_t port) : worker(new ValdWorker(port)) {
        QObject::connect(worker, &ValdWorker::paramsReceived, &relay, &Relay::sample);
        QObject::connect(worker, &ValdWorker::constantsReceived, &relay, &Relay::constants);
        QObject::connect(worker, &ValdWorker::finished, &relay, &Relay::finished);
        worker->moveToThread(&thread);
        QObject::connect(&thread, &QThread::started, worker, &ValdWorker::init);
        thread.start();
        barrier(); // init has run
    }

    ~WorkerRig() {
        worker->stopRequested = true;
        if (polling && finished.isEmpty())
            finished.wait(5000); // the next pass closes the receiver and ends the loop
        barrier();
        thread.quit();
        thread.wait();
        delete worker;
    }

    // Returns once everything queued to the worker before it has run, then delivers what the
    // worker emitted meanwhile.
    void barrier() {
        QMetaObject::invokeMethod(
            worker, [] {}, Qt::BlockingQueuedConnection);
        QCoreApplication::sendPostedEvents();
    }

    // Lets the worker's event loop turn until done() holds; false after 5 s.
    bool turnUntil(const std::function<bool()> &done) {
        QDeadlineTimer deadline(5000);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            barrier();
        }
        return true;
    }

    void changePort(int port) {
        QMetaObject::invokeMethod(worker, "portChanged", Qt::QueuedConnection, Q_ARG(int, port));
    }

    // Sets the stop flag as the main window does, from this thread. A running loop ends at its
    // next pass; a few more turns of the worker's loop give a second chain, if there were one,
    // the chance to finish too.
    bool requestStop() {
        worker->stopRequested = true;
        if (polling && finished.isEmpty() && !finished.wait(5000))
            return false;
        for (int turn = 0; turn < 3; ++turn)
            barrier();
        return true;
    }

    bool polling = true; // whether the test expects the loop to run at the end

    QThread thread;
    ValdWorker *worker;
    Relay relay;
    QSignalSpy samples{&relay, &Relay::sample};
    QSignalSpy constants{&relay, &Relay::constants};
    QSignalSpy finished{&relay, &Relay::finished};
};

// A port found free may be taken by another test process before the worker opens it, so
// every open on a free port is confirmed (a failed one is reported on the console) and
// another port tried, as the receiver tests do.
constexpr int kPortAttempts = 20;
const QByteArray openFailureMark = "vkxNetOpen: ";

// A worker started on a free port, which `port` receives; nullptr when none opened.
std::unique_ptr<WorkerRig> startOnFreePort(std::uint16_t &port) {
    for (int attempt = 0; attempt < kPortAttempts; ++attempt) {
        port = freePort();
        StdoutCapture console;
        auto rig = std::make_unique<WorkerRig>(port);
        if (!console.finish().contains(openFailureMark))
            return rig;
        rig->polling = false; // a failed start runs no pass
    }
    return nullptr;
}

// Moves the worker to a free port and returns it once the worker has opened it; 0 when
// none opened.
std::uint16_t changeToFreePort(WorkerRig &rig) {
    for (int attempt = 0; attempt < kPortAttempts; ++attempt) {
        const std::uint16_t port = freePort();
        StdoutCapture console;
        rig.changePort(port);
        rig.barrier();
        if (!console.finish().contains(openFailureMark))
            return port;
    }
    return 0;
}

const QByteArray fovParams = "11 1 2 3 0 0 0 90 0 0 0 0 0 0 42"; // euler, horizontal fov
const QByteArray openFailed = "vkxNetOpen: Operation failed !\n";
const QByteArray invalidHandle = "vkxNetReadConstants: Invalid handle !\n";

// The first line, then only invalid-handle lines, at least minimum of them.
bool isLineThenInvalidHandles(const QByteArray &output, const QByteArray &first, int minimum) {
    if (!output.startsWith(first))
        return false;
    const QByteArray rest = output.mid(first.size());
    const int lines = rest.size() / invalidHandle.size();
    return lines >= minimum && rest == invalidHandle.repeated(lines);
}

} // namespace

class ValdWorkerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void emitsConstantsAndSamples();
    void busyPortAtStartRunsNoPass();
    void portThatOpensAfterFailedStartStartsTheLoop();
    void portZeroLeavesTheLoopWithoutReceiver();
    void malformedDatagramClosesUntilPortChange();
    void portChangesKeepOneChainOfPasses();
    void stopWithoutReceiverStillFinishes();
};

void ValdWorkerTest::initTestCase() {
    qRegisterMetaType<CameraData>("CameraData");
    qRegisterMetaType<CameraConstants>("CameraConstants");
}

void ValdWorkerTest::emitsConstantsAndSamples() {
    std::uint16_t port = 0;
    const auto started = startOnFreePort(port);
    QVERIFY(started);
    WorkerRig &rig = *started;
    UdpSender sender;
    // Sent one after the other, the two may be read in the same pass or the constants in the
    // next one (when they arrive during the parameter read); so the sample waits for them.
    QVERIFY(sender.send(port, textDatagram('C', "1920 1080 0 0 0 0 36 24 0 0")));
    QVERIFY(rig.constants.wait(5000));
    QVERIFY(sender.send(port, textDatagram('P', fovParams)));
    QVERIFY(rig.samples.wait(5000));
    const auto constants = rig.constants.first().first().value<CameraConstants>();
    QCOMPARE(constants.imageWidth, 1920u);
    QCOMPARE(constants.sensorHeight, 24.0);
    CameraData sample = rig.samples.first().first().value<CameraData>();
    QCOMPARE(sample.timecodeFrames, 42);
    QCOMPARE(sample.x, 1.0);
    QVERIFY(std::fabs(sample.focalLength - 17.999999999998) < 5e-13);

    // Passes later the constants still hold: a vertical field of view uses the height.
    QVERIFY(sender.send(port, textDatagram('P', QByteArray(fovParams).replace(0, 2, "31"))));
    QVERIFY(rig.samples.wait(5000));
    sample = rig.samples.last().first().value<CameraData>();
    QVERIFY(std::fabs(sample.focalLength - 11.9999999999988) < 5e-13);
    QCOMPARE(rig.constants.count(), 1);

    QVERIFY(rig.requestStop());
    QCOMPARE(rig.finished.count(), 1);
}

void ValdWorkerTest::busyPortAtStartRunsNoPass() {
    vkxHandle holder = nullptr;
    const std::uint16_t port = openOnFreePort(&holder);
    QVERIFY(port);
    StdoutCapture capture;
    {
        WorkerRig rig(port);
        rig.polling = false;
        QVERIFY(rig.requestStop()); // no pass reads the flag
        QCOMPARE(rig.finished.count(), 0);

        // A port that opens now starts the loop, whose first pass honours the stop: it closes
        // the new receiver (the leak checker would see it otherwise) and finishes.
        QVERIFY(changeToFreePort(rig));
        QVERIFY(!rig.finished.isEmpty() || rig.finished.wait(5000));
        QCOMPARE(rig.samples.count(), 0);
    }
    QCOMPARE(capture.finish(), openFailed);
    vkxNetClose(holder);
}

// After a failed start, a port that opens starts the loop (and only one chain of it).
void ValdWorkerTest::portThatOpensAfterFailedStartStartsTheLoop() {
    vkxHandle holder = nullptr;
    const std::uint16_t busy = openOnFreePort(&holder);
    QVERIFY(busy);
    StdoutCapture capture;
    WorkerRig rig(busy);
    const std::uint16_t port = changeToFreePort(rig);
    QVERIFY(port);
    rig.changePort(port); // reopening while the loop runs starts no second chain
    rig.barrier();
    UdpSender sender;
    QVERIFY(sender.send(port, binaryDatagram(numberedParams(5))));
    QVERIFY(rig.samples.wait(5000));
    QCOMPARE(rig.samples.first().first().value<CameraData>().timecodeFrames, 5);
    QVERIFY(rig.requestStop());
    QCOMPARE(rig.finished.count(), 1); // two chains would each have finished
    QCOMPARE(capture.finish(), openFailed);
    vkxNetClose(holder);
}

void ValdWorkerTest::portZeroLeavesTheLoopWithoutReceiver() {
    std::uint16_t start = 0;
    const auto started = startOnFreePort(start);
    QVERIFY(started);
    WorkerRig &rig = *started;
    StdoutCapture capture;
    rig.changePort(0);
    QVERIFY(rig.turnUntil([&] { return capture.peek().contains(invalidHandle); }));
    const std::uint16_t port = changeToFreePort(rig);
    QVERIFY(port);
    UdpSender sender;
    QVERIFY(sender.send(port, binaryDatagram(numberedParams(8))));
    QVERIFY(rig.samples.wait(5000));
    QVERIFY(rig.requestStop());
    QCOMPARE(rig.finished.count(), 1);
    const QByteArray output = capture.finish();
    QVERIFY2(isLineThenInvalidHandles(output, openFailed, 1), output.left(200).constData());
}

void ValdWorkerTest::malformedDatagramClosesUntilPortChange() {
    std::uint16_t first = 0;
    const auto started = startOnFreePort(first);
    QVERIFY(started);
    WorkerRig &rig = *started;
    StdoutCapture capture;
    UdpSender sender;
    QVERIFY(sender.send(first, textDatagram('P', "not a record")));
    QVERIFY(rig.turnUntil([&] { return capture.peek().contains(invalidHandle); }));
    const std::uint16_t second = changeToFreePort(rig);
    QVERIFY(second);
    QVERIFY(sender.send(second, binaryDatagram(numberedParams(2))));
    QVERIFY(rig.samples.wait(5000));
    QVERIFY(rig.requestStop());
    QCOMPARE(rig.samples.count(), 1);
    QCOMPARE(rig.samples.first().first().value<CameraData>().timecodeFrames, 2);
    const QByteArray output = capture.finish();
    // The datagram may meet either read of a pass, so either function names the failure.
    QVERIFY2(isLineThenInvalidHandles(output, "vkxNetReadConstants: Invalid version !\n", 1) ||
                 isLineThenInvalidHandles(output, "vkxNetReadParams: Invalid version !\n", 1),
             output.left(200).constData());
}

void ValdWorkerTest::portChangesKeepOneChainOfPasses() {
    std::uint16_t port = 0;
    const auto started = startOnFreePort(port);
    QVERIFY(started);
    WorkerRig &rig = *started;
    // Two changes queued back to back, then one more whose port is confirmed open.
    rig.changePort(freePort());
    rig.changePort(freePort());
    port = changeToFreePort(rig);
    QVERIFY(port);
    UdpSender sender;
    QVERIFY(sender.send(port, binaryDatagram(numberedParams(3))));
    QVERIFY(rig.samples.wait(5000));
    QVERIFY(rig.requestStop());
    QCOMPARE(rig.finished.count(), 1);
}

void ValdWorkerTest::stopWithoutReceiverStillFinishes() {
    std::uint16_t port = 0;
    const auto started = startOnFreePort(port);
    QVERIFY(started);
    WorkerRig &rig = *started;
    StdoutCapture capture;
    UdpSender sender;
    QVERIFY(sender.send(port, QByteArray(4097, 'x')));
    QVERIFY(rig.turnUntil([&] { return capture.peek().contains("Operation failed"); }));
    QVERIFY(rig.requestStop());
    QCOMPARE(rig.finished.count(), 1);
    QCOMPARE(rig.samples.count(), 0);
    const QByteArray output = capture.finish();
    QVERIFY2(isLineThenInvalidHandles(output, "vkxNetReadConstants: Operation failed !\n", 0) ||
                 isLineThenInvalidHandles(output, "vkxNetReadParams: Operation failed !\n", 0),
             output.left(200).constData());
}

QTEST_GUILESS_MAIN(ValdWorkerTest)
#include "ValdWorkerTest.moc"
