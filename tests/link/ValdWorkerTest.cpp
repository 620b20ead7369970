// A real ValdWorker on its own QThread, fed through real UDP sockets on 127.0.0.1. Its signals
// reach the test thread through queued connections, as they reach the main window.

#include "ValdWorker.h"
#include "LinkTestSupport.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <cstdio>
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

// Puts back on the console what a capture took from it.
void passOn(const QByteArray &printed) {
    std::fwrite(printed.constData(), 1, std::size_t(printed.size()), stdout);
    std::fflush(stdout);
}

class WorkerRig {
public:
    explicit WorkerRig(std::uint16_t port)
        : worker(new ValdWorker(port, [this] { return now.load(); })) {
        QObject::connect(worker, &ValdWorker::paramsReceived, &relay, &Relay::sample);
        // Takes each sample as the window does, unless a test plays a consumer that has stalled.
        QObject::connect(&relay, &Relay::sample, [this] {
            if (acknowledging)
                worker->acknowledgeSample();
        });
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

    // Changes the port on the worker's thread, after everything queued before, and answers
    // whether the worker then holds it: checked there at once, before a pass that honours a stop
    // can close the receiver. A failed open's line is kept off the console.
    bool changePortConfirmed(std::uint16_t port) {
        bool opened = false;
        runOnThreadOf(worker, [&] {
            StdoutCapture console;
            worker->portChanged(port);
            const QByteArray printed = console.finish();
            opened = boundHere(port);
            if (opened)
                passOn(printed); // what a change that opened prints is the test's to see
        });
        QCoreApplication::sendPostedEvents();
        return opened;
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

    // Waits until count samples in all have reached this thread; false after 10 s without one.
    bool waitForSamples(int count) {
        while (samples.count() < count)
            if (!samples.wait(10000))
                return false;
        return samples.count() == count;
    }

    bool polling = true; // whether the test expects the loop to run at the end
    bool acknowledging = true;
    std::atomic<std::int64_t> now{0}; // the worker's console clock, in milliseconds

    QThread thread;
    ValdWorker *worker;
    Relay relay;
    QSignalSpy samples{&relay, &Relay::sample};
    QSignalSpy constants{&relay, &Relay::constants};
    QSignalSpy finished{&relay, &Relay::finished};
};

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

// The samples that the console's lines report dropped: one for a plain line, N for a line that
// stands for N.
int droppedSamples(const QByteArray &output) {
    int dropped = 0;
    for (const QByteArray &line : output.split('\n')) {
        if (line == "ValdWorker: Sample dropped !")
            dropped += 1;
        else if (line.startsWith("ValdWorker: Sample dropped ! (repeated "))
            dropped += line.mid(39).split(' ').first().toInt();
    }
    return dropped;
}

// A port found free may be taken by another test process before the worker opens it, so every
// open on a free port is confirmed and another port tried, as the receiver tests do. The worker
// reports a failed open on the console, but holds back a repeat of that line within a second of
// its clock, which the tests seldom move; so the confirmation looks for the worker's socket.

// A worker started on a free port, which port receives; nullptr when none opened. What a
// failed start prints is kept off the console.
std::unique_ptr<WorkerRig> startOnFreePort(std::uint16_t &port) {
    for (int attempt = 0; attempt < portAttempts; ++attempt) {
        port = freePort();
        StdoutCapture console;
        auto rig = std::make_unique<WorkerRig>(port);
        const QByteArray printed = console.finish();
        if (boundHere(port)) {
            passOn(printed);
            return rig;
        }
        rig->polling = false; // a failed start runs no pass
    }
    return nullptr;
}

// Moves the worker to a free port and answers it once the worker holds it; 0 when none opened.
std::uint16_t changeToFreePort(WorkerRig &rig) {
    for (int attempt = 0; attempt < portAttempts; ++attempt) {
        const std::uint16_t port = freePort();
        if (rig.changePortConfirmed(port))
            return port;
    }
    return 0;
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
    void strayDatagramsAmongGoodOnes_data();
    void strayDatagramsAmongGoodOnes();
    void portChangesKeepOneChainOfPasses();
    void stopWithoutReceiverStillFinishes();
    void portChangeAfterFinishOpensNothing();
    void repeatedLineAtMostOnceASecond();
    void samplesInFlightAreBounded();
    void constantsInFlightAreBounded();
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
    StdoutCapture capture;
    std::uint16_t start = 0;
    const auto started = startOnFreePort(start);
    QVERIFY(started);
    WorkerRig &rig = *started;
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

void ValdWorkerTest::strayDatagramsAmongGoodOnes_data() {
    QTest::addColumn<QByteArray>("stray");
    QTest::addColumn<QByteArray>("status");
    QTest::newRow("malformed") << textDatagram('P', "not a record")
                               << QByteArray("Invalid version !");
    QTest::newRow("oversized") << QByteArray(5000, 'x') << QByteArray("Operation failed !");
}

// Every good record around a stray datagram arrives, in order; the stray one is printed once.
void ValdWorkerTest::strayDatagramsAmongGoodOnes() {
    QFETCH(QByteArray, stray);
    QFETCH(QByteArray, status);
    StdoutCapture capture;
    std::uint16_t port = 0;
    const auto started = startOnFreePort(port);
    QVERIFY(started);
    WorkerRig &rig = *started;
    UdpSender sender;
    // Three bursts that each fit the ring, with a stray datagram inside each.
    int sent = 0;
    for (int burst = 0; burst < 3; ++burst) {
        for (int k = 0; k < 6; ++k)
            QVERIFY(sender.send(port, binaryDatagram(numberedParams(std::uint32_t(++sent)))));
        QVERIFY(sender.send(port, stray));
        for (int k = 0; k < 6; ++k)
            QVERIFY(sender.send(port, binaryDatagram(numberedParams(std::uint32_t(++sent)))));
        QVERIFY(rig.waitForSamples(sent));
    }
    for (int k = 0; k < sent; ++k)
        QCOMPARE(rig.samples.at(k).first().value<CameraData>().timecodeFrames, k + 1);
    QVERIFY(rig.requestStop());
    QCOMPARE(rig.finished.count(), 1);
    // The datagram may meet either read of a pass, so either function names it; repeats within
    // the same second of the console's clock are held back, so each line comes at most once.
    const QByteArray output = capture.finish();
    QList<QByteArray> lines = output.split('\n');
    QCOMPARE(lines.takeLast(), QByteArray());
    QVERIFY2(lines.size() == 1 || (lines.size() == 2 && lines.first() != lines.last()),
             output.constData());
    for (const QByteArray &line : lines)
        QVERIFY2(line == "vkxNetReadConstants: " + status || line == "vkxNetReadParams: " + status,
                 output.constData());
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
    StdoutCapture capture;
    std::uint16_t port = 0;
    const auto started = startOnFreePort(port);
    QVERIFY(started);
    WorkerRig &rig = *started;
    rig.changePort(0);
    QVERIFY(rig.turnUntil([&] { return capture.peek().contains(invalidHandle); }));
    QVERIFY(rig.requestStop());
    QCOMPARE(rig.finished.count(), 1);
    QCOMPARE(rig.samples.count(), 0);
    const QByteArray output = capture.finish();
    QVERIFY2(isLineThenInvalidHandles(output, openFailed, 1), output.left(200).constData());
}

// A port change that comes after the loop has ended opens nothing (no pass would ever close it):
// the port stays free for others, and nothing is printed.
void ValdWorkerTest::portChangeAfterFinishOpensNothing() {
    std::uint16_t port = 0;
    const auto started = startOnFreePort(port);
    QVERIFY(started);
    WorkerRig &rig = *started;
    QVERIFY(rig.requestStop());
    QCOMPARE(rig.finished.count(), 1);
    StdoutCapture capture;
    bool heldByWorker = false;
    bool bindable = false;
    for (int attempt = 0; attempt < portAttempts && !bindable && !heldByWorker; ++attempt) {
        const std::uint16_t next = freePort();
        runOnThreadOf(rig.worker, [&] {
            rig.worker->portChanged(next);
            heldByWorker = boundHere(next);
        });
        // Another test process may have taken it meanwhile; then the next port shows it.
        vkxHandle handle = nullptr;
        bindable = vkxNetOpen(next, &handle) == vkxNetOk;
        vkxNetClose(handle);
    }
    QCOMPARE(capture.finish(), QByteArray());
    QVERIFY(!heldByWorker);
    QVERIFY(bindable);
    QCOMPARE(rig.finished.count(), 1);
}

// Without a receiver every pass fails its read; within one second of the console's clock that
// line is printed once, and the next second brings one line with the count it stands for.
void ValdWorkerTest::repeatedLineAtMostOnceASecond() {
    StdoutCapture capture;
    std::uint16_t port = 0;
    const auto started = startOnFreePort(port);
    QVERIFY(started);
    WorkerRig &rig = *started;
    rig.changePort(0);
    QVERIFY(rig.turnUntil([&] { return capture.peek().contains(invalidHandle); }));
    for (int turn = 0; turn < 20; ++turn)
        rig.barrier(); // many more passes, each failing its read
    QCOMPARE(capture.peek(), openFailed + invalidHandle);
    rig.now += 1000;
    QVERIFY(rig.turnUntil([&] { return capture.peek().count('\n') == 3; }));
    QVERIFY(rig.requestStop());
    const QByteArray output = capture.finish();
    const QList<QByteArray> lines = output.split('\n');
    QCOMPARE(lines.size(), 4); // three lines and the empty rest
    QVERIFY2(lines[2].startsWith("vkxNetReadConstants: Invalid handle ! (repeated "),
             output.constData());
    QVERIFY(lines[2].mid(48).split(' ').first().toInt() >= 2);
}

// A consumer that has stalled: samples beyond the bound in flight are dropped and reported, and
// acknowledging lets new ones through again.
void ValdWorkerTest::samplesInFlightAreBounded() {
    StdoutCapture capture;
    std::uint16_t port = 0;
    const auto started = startOnFreePort(port);
    QVERIFY(started);
    WorkerRig &rig = *started;
    rig.acknowledging = false;
    UdpSender sender;
    constexpr int batch = 15; // fits the receiver's ring however the passes fall
    int sent = 0;
    while (sent < ValdWorker::maxSamplesInFlight) {
        for (int k = 0; k < batch && sent < ValdWorker::maxSamplesInFlight; ++k)
            QVERIFY(sender.send(port, binaryDatagram(numberedParams(std::uint32_t(++sent)))));
        QVERIFY(rig.waitForSamples(sent));
    }
    for (int k = 0; k < 10; ++k)
        QVERIFY(sender.send(port, binaryDatagram(numberedParams(std::uint32_t(++sent)))));
    // Each turn moves the console's clock a second on, so every held-back count comes out.
    QVERIFY(rig.turnUntil([&] {
        rig.now += 1000;
        return droppedSamples(capture.peek()) == 10;
    }));
    QCOMPARE(capture.peek().left(29), QByteArray("ValdWorker: Sample dropped !\n"));
    QCOMPARE(rig.samples.count(), ValdWorker::maxSamplesInFlight);

    for (int k = 0; k < 3; ++k)
        rig.worker->acknowledgeSample();
    for (int k = 0; k < 3; ++k)
        QVERIFY(sender.send(port, binaryDatagram(numberedParams(std::uint32_t(++sent)))));
    QVERIFY(rig.waitForSamples(ValdWorker::maxSamplesInFlight + 3));
    QCOMPARE(rig.samples.last().first().value<CameraData>().timecodeFrames, sent);
    QVERIFY(rig.requestStop());
    QCOMPARE(droppedSamples(capture.finish()), 10);
}

// A flood of constants records before any sample: beyond the bound the newest is held back,
// and goes out once an acknowledged sample shows that the consumer has caught up.
void ValdWorkerTest::constantsInFlightAreBounded() {
    std::uint16_t port = 0;
    const auto started = startOnFreePort(port);
    QVERIFY(started);
    WorkerRig &rig = *started;
    UdpSender sender;
    int sent = 0;
    while (rig.constants.count() < ValdWorker::maxConstantsInFlight) {
        QVERIFY(sender.send(port, binaryDatagram(sensorConstants(++sent, 24))));
        QVERIFY(rig.constants.wait(5000));
    }
    for (int k = 0; k < 5; ++k)
        QVERIFY(sender.send(port, binaryDatagram(sensorConstants(++sent, 24))));
    for (int turn = 0; turn < 20; ++turn)
        rig.barrier(); // many passes, none of which may send them
    QCOMPARE(rig.constants.count(), ValdWorker::maxConstantsInFlight);

    // A field of view already uses the newest sensor width.
    vkxCameraParams params = numberedParams(1);
    params.modeFlags = vkxMode::fieldOfView;
    params.lensValue = 90;
    QVERIFY(sender.send(port, binaryDatagram(params)));
    QVERIFY(rig.waitForSamples(1)); // and acknowledged, as the window does
    QVERIFY(std::fabs(rig.samples.first().first().value<CameraData>().focalLength - sent / 2.0) <
            1e-9);
    QVERIFY(
        rig.turnUntil([&] { return rig.constants.count() > ValdWorker::maxConstantsInFlight; }));
    QCOMPARE(rig.constants.count(), ValdWorker::maxConstantsInFlight + 1);
    QCOMPARE(rig.constants.last().first().value<CameraConstants>().sensorWidth, double(sent));
    QVERIFY(rig.requestStop());
}

QTEST_GUILESS_MAIN(ValdWorkerTest)
#include "ValdWorkerTest.moc"
