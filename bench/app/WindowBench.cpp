// Speed and memory of the main window on the offscreen platform.
//
// Sample path: a datagram's way from sendto to the end of processCameraData on the GUI thread,
// at 60 Hz and at 1 kHz, against a baseline measured in the same run: a thread blocked in
// recvfrom hands the datagram to a second thread waiting on a condition variable. The end of
// processCameraData is taken by a slot connected to the same signal after the window's own, so
// it runs on the GUI thread right after the window's slot returns.
//
// Absorption: samples sent for one second at a given rate; what share arrives and whether the
// latency at the end of the second has grown over that at its start (a growing queue).
//
// Memory: one hour of 60 Hz samples appended to the take.
//
// Start-up: the window built, shown and exposed, with the virtual board (no board wait).

#include "MainWindow.h"
#include "ValdWorker.h"
#include "WindowTestSupport.h"

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <malloc.h>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

double percentileUs(std::vector<std::int64_t> latencies, double share) {
    if (latencies.empty())
        return -1;
    std::sort(latencies.begin(), latencies.end());
    const size_t at = std::min(latencies.size() - 1, size_t(share * latencies.size()));
    return latencies[at] / 1000.0;
}

// Sends `count` datagrams numbered from `first`, `perMillisecond`-paced or at `periodNs`,
// recording each one's send time at its number.
void sendPaced(std::uint16_t port, std::uint32_t first, int count, std::int64_t periodNs,
               std::vector<std::int64_t> &sentAt) {
    UdpSender sender;
    const auto start = Clock::now();
    for (int i = 0; i < count; ++i) {
        std::this_thread::sleep_until(start + std::chrono::nanoseconds(periodNs * i));
        const QByteArray datagram = binaryDatagram(numberedParams(first + std::uint32_t(i)));
        sentAt[size_t(i)] = nowNs();
        sender.send(port, datagram);
    }
}

// A window listening on a free port, with a probe behind its slot.
struct WindowRig {
    MainWindow window;
    QObject probe;
    std::vector<std::int64_t> arrivedAt;
    std::uint32_t first = 0;
    std::atomic<int> received{0};
    std::uint16_t port = 0;
    bool exposed = false;
    // The GUI thread waits in an event loop of its own: the test library's waits sleep between
    // their turns, which would add up to 10 ms to every sample.
    QEventLoop loop;

    WindowRig() {
        window.show();
        exposed = QTest::qWaitForWindowExposed(&window);
        QObject::connect(
            window.trackingWorker, &ValdWorker::paramsReceived, &probe, [this](CameraData data) {
                const std::int64_t index = std::int64_t(std::uint32_t(data.timecodeFrames)) - first;
                if (index >= 0 && index < std::int64_t(arrivedAt.size())) {
                    arrivedAt[size_t(index)] = nowNs();
                    if (++received == int(arrivedAt.size()))
                        loop.quit();
                }
            });
        UdpSender sender;
        port = moveToFreePort(window, sender);
    }

    // Latencies of `count` samples sent at `periodNs`; lost samples are left out.
    std::vector<std::int64_t> measure(int count, std::int64_t periodNs, std::uint32_t base) {
        first = base;
        received = 0;
        arrivedAt.assign(size_t(count), 0);
        std::vector<std::int64_t> sentAt(size_t(count), 0);
        std::thread sender(sendPaced, port, base, count, periodNs, std::ref(sentAt));
        const std::int64_t sendTimeMs = count * periodNs / 1000000;
        // A flood may lose samples: the wait ends when all are in or after the sending time and
        // a second more; the caller counts what arrived.
        QTimer timeout; // this round's own, so it cannot end a later round's wait
        timeout.setSingleShot(true);
        QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
        timeout.start(int(sendTimeMs) + 1000);
        loop.exec();
        sender.join();
        std::vector<std::int64_t> latencies;
        for (int i = 0; i < count; ++i) {
            if (arrivedAt[size_t(i)])
                latencies.push_back(arrivedAt[size_t(i)] - sentAt[size_t(i)]);
        }
        return latencies;
    }
};

// The baseline: recvfrom on one thread, a condition variable to a second.
std::vector<std::int64_t> measureBaseline(int count, std::int64_t periodNs) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    const std::uint16_t port = ntohs(address.sin_port);

    std::mutex mutex;
    std::condition_variable ready;
    std::deque<std::uint32_t> handed;
    std::vector<std::int64_t> arrivedAt(size_t(count), 0);
    std::thread receiver([&] {
        for (int i = 0; i < count; ++i) {
            unsigned char buffer[512];
            if (::recvfrom(fd, buffer, sizeof buffer, 0, nullptr, nullptr) < 208)
                break;
            vkxCameraParams params;
            std::memcpy(&params, buffer + 8, sizeof params);
            {
                std::lock_guard<std::mutex> lock(mutex);
                handed.push_back(params.timecodeFrames);
            }
            ready.notify_one();
        }
    });
    std::thread consumer([&] {
        for (int i = 0; i < count; ++i) {
            std::unique_lock<std::mutex> lock(mutex);
            if (!ready.wait_for(lock, std::chrono::seconds(5), [&] { return !handed.empty(); }))
                break;
            const std::uint32_t index = handed.front();
            handed.pop_front();
            if (index < std::uint32_t(count))
                arrivedAt[index] = nowNs();
        }
    });
    std::vector<std::int64_t> sentAt(size_t(count), 0);
    sendPaced(port, 0, count, periodNs, sentAt);
    receiver.join();
    consumer.join();
    ::close(fd);
    std::vector<std::int64_t> latencies;
    for (int i = 0; i < count; ++i) {
        if (arrivedAt[size_t(i)])
            latencies.push_back(arrivedAt[size_t(i)] - sentAt[size_t(i)]);
    }
    return latencies;
}

// Window and baseline take turns three times; each side is reported from its round with the
// lowest median, so a burst of load from elsewhere on the machine skews neither side alone.
void BM_SamplePath(benchmark::State &state) {
    const int rate = int(state.range(0));
    const int count = rate >= 1000 ? 2000 : 180;
    const std::int64_t periodNs = 1000000000LL / rate;
    WindowRig rig;
    if (!rig.port || !rig.exposed) {
        state.SkipWithError("window not listening");
        return;
    }
    for (auto _ : state) {
        std::vector<std::int64_t> window;
        std::vector<std::int64_t> baseline;
        for (int round = 0; round < 3; ++round) {
            std::vector<std::int64_t> w =
                rig.measure(count, periodNs, 1000 + std::uint32_t(round * count));
            std::vector<std::int64_t> b = measureBaseline(count, periodNs);
            if (window.empty() || percentileUs(w, 0.5) < percentileUs(window, 0.5))
                window = std::move(w);
            if (baseline.empty() || percentileUs(b, 0.5) < percentileUs(baseline, 0.5))
                baseline = std::move(b);
        }
        state.counters["window_median_us"] = percentileUs(window, 0.5);
        state.counters["window_p99_us"] = percentileUs(window, 0.99);
        state.counters["baseline_median_us"] = percentileUs(baseline, 0.5);
        state.counters["baseline_p99_us"] = percentileUs(baseline, 0.99);
        state.counters["median_ratio"] = percentileUs(window, 0.5) / percentileUs(baseline, 0.5);
        state.counters["delivered"] = double(window.size()) / count;
    }
}
BENCHMARK(BM_SamplePath)
    ->Arg(60)
    ->Arg(1000)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

void BM_Absorption(benchmark::State &state) {
    const int rate = int(state.range(0));
    WindowRig rig;
    if (!rig.port || !rig.exposed) {
        state.SkipWithError("window not listening");
        return;
    }
    for (auto _ : state) {
        std::vector<std::int64_t> latencies = rig.measure(rate, 1000000000LL / rate, 100000);
        const size_t tenth = std::max<size_t>(1, latencies.size() / 10);
        const std::vector<std::int64_t> start(latencies.begin(), latencies.begin() + tenth);
        const std::vector<std::int64_t> end(latencies.end() - tenth, latencies.end());
        state.counters["delivered"] = double(latencies.size()) / rate;
        state.counters["start_median_us"] = percentileUs(start, 0.5);
        state.counters["end_median_us"] = percentileUs(end, 0.5);
    }
}
BENCHMARK(BM_Absorption)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Arg(16000)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

// The window's own capacity: one sample queued to processCameraData as the worker's signal
// queues it, then everything it posted is delivered, the repaint of the labels included, before
// the next. Samples a second is what the window absorbs before its queue grows.
void BM_WindowAbsorbs(benchmark::State &state) {
    MainWindow window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        state.SkipWithError("window not exposed");
        return;
    }
    std::int32_t count = 0;
    for (auto _ : state) {
        CameraData sample;
        sample.timecodeFrames = ++count;
        sample.x = count * 0.001;
        QMetaObject::invokeMethod(&window, "processCameraData", Qt::QueuedConnection,
                                  Q_ARG(CameraData, sample));
        QCoreApplication::sendPostedEvents();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WindowAbsorbs)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The slot alone, called directly on a shown window, nothing delivered in between.
void BM_ProcessCameraDataCall(benchmark::State &state) {
    MainWindow window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        state.SkipWithError("window not exposed");
        return;
    }
    CameraData sample;
    for (auto _ : state) {
        ++sample.timecodeFrames;
        sample.x = sample.timecodeFrames * 0.001;
        window.processCameraData(sample);
    }
}
BENCHMARK(BM_ProcessCameraDataCall)->Unit(benchmark::kMicrosecond);

std::size_t heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// One hour at 60 Hz appended to the take, as processCameraData appends while recording.
void BM_OneHourTakeMemory(benchmark::State &state) {
    for (auto _ : state) {
        MainWindow window;
        window.startStopRecording();
        const std::size_t before = heapInUse();
        CameraData sample;
        for (int i = 0; i < 60 * 3600; ++i) {
            sample.timecodeFrames = i;
            sample.x = i * 0.001;
            window.processCameraData(sample);
        }
        const std::size_t after = heapInUse();
        state.counters["samples"] = window.takeSamples.size();
        state.counters["added_MB"] = double(after - before) / (1024.0 * 1024.0);
    }
}
BENCHMARK(BM_OneHourTakeMemory)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

// Built, shown and exposed; the virtual board attaches at once.
void BM_StartUpToShown(benchmark::State &state) {
    for (auto _ : state) {
        const auto start = Clock::now();
        auto window = std::make_unique<MainWindow>();
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            state.SkipWithError("window not exposed");
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartUpToShown)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    const QByteArray fifo = QFile::encodeName(dir.filePath("board"));
    ::mkfifo(fifo.constData(), 0600);
    qputenv("RECORDER_BOARD", "virtual:" + fifo);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
