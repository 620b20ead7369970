// Speed of the tracking link: checking and storing one datagram (text and binary), draining a
// socket full of datagrams, one receive on an empty socket, and one worker pass with nothing
// queued.

#include "LinkTestSupport.h"
#include "TrackingReceiverState.h"
#include "ValdWorker.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <benchmark/benchmark.h>
#include <thread>

namespace {

// The matrix form: 12 pose reals, 7 lens reals, flags and frame count.
const QByteArray matrixParamsText = "I1042 10 0.99984769515639 0.0174524064372835 0 "
                                    "-0.0174524064372835 0.99984769515639 0 0 0 1 "
                                    "1.23456789 -0.5432109876 1.75 35.123456 0.0125 -0.0075 "
                                    "0.00123 -0.000456 3.25 0 1234567";

QByteArray binaryParamsDatagram() {
    vkxCameraParams params{};
    params.modeFlags = 0x11;
    params.lensValue = 35.0;
    return binaryDatagram(params);
}

void storeDatagram(benchmark::State &state, const QByteArray &bytes) {
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    vkxReceiverState receiver;
    for (auto _ : state) {
        const int status = vkxNetStoreDatagram(&receiver, data, std::size_t(bytes.size()));
        benchmark::DoNotOptimize(status);
        if (status != vkxNetOk)
            state.SkipWithError("datagram rejected");
    }
    benchmark::DoNotOptimize(receiver.ring);
}

void BM_TextParamsMatrix(benchmark::State &state) {
    storeDatagram(state, textDatagram('P', matrixParamsText));
}
BENCHMARK(BM_TextParamsMatrix);

void BM_TextParamsEuler(benchmark::State &state) {
    storeDatagram(state, textDatagram('P', "I1042 11 1.23456789 -0.5432109876 1.75 30.25 -12.5 "
                                           "0.125 62.5 0.0125 -0.0075 0.00123 -0.000456 3.25 0 "
                                           "1234567"));
}
BENCHMARK(BM_TextParamsEuler);

void BM_BinaryParams(benchmark::State &state) {
    storeDatagram(state, binaryParamsDatagram());
}
BENCHMARK(BM_BinaryParams);

// The drain of a socket that holds a batch of datagrams (sent untimed before each drain, few
// enough for the socket's default queue), reported in datagrams a second.
void drainBatches(benchmark::State &state, const QByteArray &bytes) {
    constexpr int batch = 128;
    vkxHandle handle = nullptr;
    const std::uint16_t port = freePort();
    if (vkxNetOpen(port, &handle) != vkxNetOk) {
        state.SkipWithError("cannot open");
        return;
    }
    UdpSender sender;
    vkxDroppedDatagrams dropped;
    for (auto _ : state) {
        state.PauseTiming();
        for (int k = 0; k < batch; ++k)
            sender.send(port, bytes);
        handle->newRecordCount = 0; // so that each count below is this batch's alone
        state.ResumeTiming();
        const int status = vkxNetReceive(handle);
        state.PauseTiming();
        vkxNetTakeDropped(handle, &dropped);
        if (status != vkxNetOk || handle->newRecordCount + int(dropped.malformed) != batch) {
            state.SkipWithError("the socket's queue dropped part of a batch");
            break;
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * batch);
    vkxNetClose(handle);
}

void BM_DrainBinaryParams(benchmark::State &state) {
    drainBatches(state, binaryParamsDatagram());
}
BENCHMARK(BM_DrainBinaryParams);

void BM_DrainTextParams(benchmark::State &state) {
    drainBatches(state, textDatagram('P', matrixParamsText));
}
BENCHMARK(BM_DrainTextParams);

// Stray datagrams are dropped at the same pace: here a text body cut short.
void BM_DrainMalformed(benchmark::State &state) {
    drainBatches(state, textDatagram('P', "I1042 10 0.99984769515639 0.0174524064372835"));
}
BENCHMARK(BM_DrainMalformed);

// One read on an empty socket: a receive that would block.
void BM_ReadNothingQueued(benchmark::State &state) {
    vkxHandle handle = nullptr;
    if (vkxNetOpen(freePort(), &handle) != vkxNetOk) {
        state.SkipWithError("cannot open");
        return;
    }
    vkxCameraParams params;
    for (auto _ : state)
        benchmark::DoNotOptimize(vkxNetReadParams(handle, &params));
    vkxNetClose(handle);
}
BENCHMARK(BM_ReadNothingQueued);

// The read of one worker pass with nothing queued: both reads, so two receives that would block.
void BM_ValdReadDataNothingQueued(benchmark::State &state) {
    ValdWorker worker;
    vkxHandle handle = nullptr;
    if (vkxNetOpen(freePort(), &handle) != vkxNetOk) {
        state.SkipWithError("cannot open");
        return;
    }
    vkxCameraConstants constants{};
    vkxCameraParams params;
    for (auto _ : state)
        benchmark::DoNotOptimize(worker.valdReadData(handle, constants, params));
    vkxNetClose(handle);
}
BENCHMARK(BM_ValdReadDataNothingQueued);

// Counts the worker's passes: each arrives as one queued call or one timer event, at the worker
// or at a helper object of its own.
class PassCounter : public QObject {
public:
    std::atomic<long> passes{0};
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::MetaCall || event->type() == QEvent::Timer)
            passes.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
};

// The worker polling on its own thread, as in the program; each iteration waits for 10000
// more passes. Reported per pass.
void BM_WorkerPassOnThread(benchmark::State &state) {
    constexpr long passesPerIteration = 10000;
    QThread thread;
    auto *worker = new ValdWorker(freePort());
    auto *counter = new PassCounter;
    worker->moveToThread(&thread);
    counter->moveToThread(&thread);
    worker->installEventFilter(counter);
    for (QObject *child : worker->findChildren<QObject *>())
        child->installEventFilter(counter);
    QObject::connect(&thread, &QThread::started, worker, &ValdWorker::init);
    QObject::connect(worker, &ValdWorker::finished, &thread, &QThread::quit, Qt::DirectConnection);
    thread.start();
    long passes = 0;
    for (auto _ : state) {
        const long target = counter->passes.load() + passesPerIteration;
        while ((passes = counter->passes.load()) < target)
            std::this_thread::yield();
    }
    state.SetItemsProcessed(state.iterations() * passesPerIteration);
    state.counters["us_per_pass"] =
        benchmark::Counter(double(state.iterations() * passesPerIteration),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                           benchmark::Counter::OneK::kIs1000);
    worker->stopRequested = true;
    thread.wait();
    delete worker;
    delete counter;
}
BENCHMARK(BM_WorkerPassOnThread)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    qRegisterMetaType<CameraData>("CameraData");
    qRegisterMetaType<CameraConstants>("CameraConstants");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
