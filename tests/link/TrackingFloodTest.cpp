// The tracking link under a flood: two senders on 127.0.0.1 send good, malformed and oversized
// datagrams as fast as they can for a few seconds, while a slow consumer takes the samples on
// this thread, as the window does on its own. Memory, the samples waiting for the consumer and
// the console stay bounded, samples keep arriving, and a stop is honoured during the flood.

#include "LinkTestSupport.h"
#include "ValdWorker.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int floodMilliseconds = 3000;

// Every kind of datagram a flood may hold, in the order a sender cycles through them.
std::vector<QByteArray> floodDatagrams() {
    return {binaryDatagram(numberedParams(1)),
            binaryDatagram(numberedParams(2)),
            binaryDatagram(numberedParams(3)),
            textDatagram('P', "I2 11 1 2 3 30 20 10 35 0 0 0 0 2 0 1234"),
            textDatagram('P', "I3 11 1 2 3 30 20 10 35 junk"),
            QByteArray(5000, 'x'),
            binaryDatagram(sensorConstants(36, 24)),
            QByteArray("DMC01\0PB", 8) + QByteArray(300, '\0'),
            textDatagram('C', "1920 1080 0 0 0 0 nan 24 0 0")};
}

// Sends the flood from a thread of its own until told to stop, with bounds of its own on
// count and time so that a failing test cannot leave it running.
class FloodSender {
public:
    explicit FloodSender(std::uint16_t port)
        : thread([this, port] {
              UdpSender sender;
              const std::vector<QByteArray> datagrams = floodDatagrams();
              const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
              for (long k = 0; k < 50'000'000 && !stopping.load(); ++k) {
                  sender.send(port, datagrams[std::size_t(k) % datagrams.size()]);
                  sent.store(k + 1, std::memory_order_relaxed);
                  if (k % 1024 == 0 && std::chrono::steady_clock::now() > deadline)
                      break;
              }
          }) {}
    ~FloodSender() { stop(); }
    void stop() {
        stopping = true;
        if (thread.joinable())
            thread.join();
    }
    std::atomic<long> sent{0};

private:
    std::atomic<bool> stopping{false};
    std::thread thread;
};

// Resident memory of this process, in bytes.
long residentBytes() {
    long pages = 0, resident = 0;
    if (std::FILE *statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * ::sysconf(_SC_PAGESIZE);
}

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer keeps freed memory in quarantine (256 MB by default) before reuse.
constexpr long residentAllowance = 512L << 20;
#else
constexpr long residentAllowance = 64L << 20;
#endif

// Takes the worker's samples on this thread, spending 200 us on each as a busy window might:
// slower than the worker hands them out during the flood.
class SlowConsumer : public QObject {
    Q_OBJECT
public:
    explicit SlowConsumer(ValdWorker *worker) : worker(worker) {}
    ValdWorker *worker;
    std::atomic<long> emitted{0}; // raised on the worker's thread as it emits
    long taken = 0;
    long takenLate = 0; // in the second half of the flood
    long largestBacklog = 0;
    long peakResident = 0;
    QElapsedTimer flood;
    QEventLoop *floodLoop = nullptr; // ended from here: a stream of samples may starve timers

public slots:
    void take(CameraData) {
        QElapsedTimer busy;
        busy.start();
        while (busy.nsecsElapsed() < 200000) {
        }
        largestBacklog = qMax(largestBacklog, emitted.load() - taken);
        ++taken;
        if (flood.isValid() && flood.elapsed() > floodMilliseconds / 2)
            ++takenLate;
        if (floodLoop && flood.hasExpired(floodMilliseconds))
            floodLoop->quit();
        if (taken % 1024 == 0)
            peakResident = qMax(peakResident, residentBytes());
        worker->acknowledgeSample();
    }
};

} // namespace

class TrackingFloodTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void floodFromTwoSendersAgainstSlowConsumer();
};

void TrackingFloodTest::initTestCase() {
    qRegisterMetaType<CameraData>("CameraData");
    qRegisterMetaType<CameraConstants>("CameraConstants");
}

void TrackingFloodTest::floodFromTwoSendersAgainstSlowConsumer() {
    std::uint16_t port = freePort();
    auto *worker = new ValdWorker(port);
    SlowConsumer consumer(worker);
    QObject::connect(worker, &ValdWorker::paramsReceived, &consumer, &SlowConsumer::take);
    QObject::connect(
        worker, &ValdWorker::paramsReceived, worker, [&consumer] { consumer.emitted++; },
        Qt::DirectConnection);
    QThread thread;
    worker->moveToThread(&thread);
    QObject::connect(&thread, &QThread::started, worker, &ValdWorker::init);
    std::atomic<bool> finished{false}; // set on the worker's thread as it finishes
    QObject::connect(
        worker, &ValdWorker::finished, worker, [&finished] { finished = true; },
        Qt::DirectConnection);

    const long residentBefore = residentBytes();
    thread.start();
    // Another test process may take the port found free before the worker opens it, so the
    // open is confirmed on the worker's thread (a socket of this process holds the port), and
    // after a failed one the worker moves to another free port, as the receiver tests retry.
    bool opened = false;
    for (int attempt = 0; attempt < portAttempts && !opened; ++attempt) {
        if (attempt > 0)
            port = freePort();
        runOnThreadOf(worker, [&] {
            if (attempt > 0)
                worker->portChanged(port);
            opened = boundHere(port); // init ran first, as the thread started
        });
    }
    if (!opened) {
        thread.quit(); // no pass runs
        thread.wait();
        delete worker;
        QFAIL("the worker opened none of the free ports");
    }

    StdoutCapture capture;
    QElapsedTimer elapsed;
    elapsed.start();
    long sent = 0;
    {
        FloodSender first(port);
        FloodSender second(port);
        consumer.flood.start();
        QEventLoop flood;
        consumer.floodLoop = &flood;
        QTimer::singleShot(floodMilliseconds, &flood, &QEventLoop::quit); // should none arrive
        flood.exec(); // the consumer takes samples meanwhile
        consumer.floodLoop = nullptr;

        // A stop while the flood goes on: the next pass ends the loop.
        worker->stopRequested = true;
        QTRY_VERIFY_WITH_TIMEOUT(finished.load(), 10000);
        sent = first.sent + second.sent;
    }
    const double seconds = elapsed.elapsed() / 1000.0;
    const QByteArray output = capture.finish();
    thread.quit();
    QVERIFY(thread.wait(10000));
    QCoreApplication::removePostedEvents(&consumer); // samples it will not take now
    delete worker;

    const int lines = output.count('\n');
    qInfo("flood: %ld datagrams sent in %.1f s; %ld samples taken (%ld in the second half), "
          "at most %ld waiting; resident memory grew by %ld kB; %d console lines",
          sent, seconds, consumer.taken, consumer.takenLate, consumer.largestBacklog,
          (consumer.peakResident - residentBefore) / 1024, lines);
    QVERIFY(consumer.largestBacklog <= ValdWorker::maxSamplesInFlight);
    QVERIFY(consumer.peakResident - residentBefore < residentAllowance);
    QVERIFY2(consumer.takenLate >= 10, "samples stopped arriving during the flood");
    // Five distinct lines (two per read, one for dropped samples), each at most once a second.
    QVERIFY2(lines <= 5 * (int(seconds) + 2), output.left(2000).constData());
    QVERIFY(output.contains("Invalid version !"));
}

QTEST_GUILESS_MAIN(TrackingFloodTest)
#include "TrackingFloodTest.moc"
