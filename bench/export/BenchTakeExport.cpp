// A take at 60 Hz of one hour (216,000 samples, 13 curves, 2.8 million keys)
// and of ten hours, written by the take writer into a temporary folder,
// binary and text, beside a plain write of the same bytes in the same run.
// Targets: binary within 5 times the plain write, text within 1.5 s an hour,
// the export's peak memory within 1.5 times the file's size.
//
// Counters (MB = 10^6 bytes): peak_MB is the resident-memory high-water mark
// of one write above what the process held before it (the take's samples are
// in that baseline), measured in a fresh process so that memory kept by the
// allocator from earlier runs cannot hide it; file_MB is the written file and
// peak_per_file the one over the other. plain_ms is the mean time of writing
// the file's bytes with write(2) in 1 MiB blocks and syncing them, as the
// export syncs its file; x_plain is the export's mean time over it.

#include "TakeFbxWriter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kSamplesAnHour = 60 * 60 * 60;
constexpr int kFrames60 = 3;

QList<CameraData> takeOfHours(int hours) {
    const int count = kSamplesAnHour * hours;
    QList<CameraData> samples;
    samples.reserve(count);
    for (int i = 0; i < count; ++i) {
        // Values that change every frame with all digits in use, as tracked ones do.
        const double t = i / 60.0;
        CameraData s;
        s.x = 2.0 * std::sin(0.1 * t);
        s.y = 1.6 + 0.05 * std::sin(0.7 * t);
        s.z = -3.0 * std::cos(0.13 * t);
        s.yaw = 45.0 * std::sin(0.05 * t);
        s.pitch = -5.0 + 2.0 * std::sin(0.3 * t);
        s.roll = 0.5 * std::sin(1.1 * t);
        s.focalLength = 35.0 + 10.0 * std::sin(0.02 * t);
        s.focusDistance = 3.0 + std::sin(0.04 * t);
        s.distortionK1 = 0.01 * std::sin(0.02 * t);
        s.distortionK2 = -0.002 * std::sin(0.02 * t);
        s.centerShiftX = 0.1 * std::sin(0.01 * t);
        s.centerShiftY = -0.1 * std::sin(0.01 * t);
        s.timecodeFrames = 3600 * 60 * 10 + i; // a running time code from 10:00:00:00
        samples.append(s);
    }
    return samples;
}

// Resident set now and its high-water mark, in kilobytes (/proc/self/status).
long statusKilobytes(const char *field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
    }
    return -1;
}

// Lowers the high-water mark to the current resident set, so that the next
// peak belongs to what runs after this call.
bool resetPeakMemory() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    return bool(clear.flush());
}

constexpr char kPeakOption[] = "--peak-of-one-write=";

// The writer fixes the samples' frame numbers up in place, so each write
// gets a copy of its own, made beforehand: the window hands over its own list.
QList<CameraData> ownCopyOf(const QList<CameraData> &take) {
    QList<CameraData> copy = take;
    copy.detach();
    return copy;
}

void writeOnce(QList<CameraData> &samples, const std::string &path, bool binary) {
    writeTakeFbx(CameraConstants{1920, 1080, 23.76, 13.365}, samples, path, binary, false,
                 kFrames60);
}

// The child's side: one write, then its peak in kilobytes on standard output.
int reportPeakOfOneWrite(bool binary, int hours, const std::string &path) {
    QList<CameraData> samples = takeOfHours(hours);
    if (!resetPeakMemory())
        return 1;
    const long baseline = statusKilobytes("VmRSS");
    writeOnce(samples, path, binary);
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, statusKilobytes("VmHWM") - baseline);
    std::fwrite(text, 1, size_t(end.ptr - text), stdout);
    return 0;
}

// Kilobytes, or -1 when the child failed.
long peakOfOneWriteInFreshProcess(bool binary, int hours, const std::string &path) {
    // Resolved here: in the shell that popen() starts, /proc/self is the shell.
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0)
        return -1;
    const std::string command = std::string(self) + " " + kPeakOption +
                                (binary ? "binary " : "ascii ") + std::to_string(hours) + " " +
                                path;
    FILE *child = popen(command.c_str(), "r");
    if (!child)
        return -1;
    char text[32] = {};
    const size_t length = std::fread(text, 1, sizeof text - 1, child);
    if (pclose(child) != 0)
        return -1;
    long kilobytes = -1;
    std::from_chars(text, text + length, kilobytes);
    return kilobytes;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::vector<char> contentsOf(const std::string &path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(file), {});
}

// The yardstick: the same bytes written as plainly as the system allows,
// and synced. Seconds, or -1 on failure.
double plainWrite(const std::vector<char> &bytes, const std::string &path) {
    const auto start = std::chrono::steady_clock::now();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return -1;
    constexpr std::size_t kBlock = 1 << 20;
    bool ok = true;
    for (std::size_t at = 0; ok && at < bytes.size(); at += kBlock) {
        const std::size_t size = std::min(kBlock, bytes.size() - at);
        ok = ::write(fd, bytes.data() + at, size) == static_cast<ssize_t>(size);
    }
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    return ok ? secondsSince(start) : -1;
}

void writeTake(benchmark::State &state) {
    const bool binary = state.range(0) != 0;
    const int hours = static_cast<int>(state.range(1));
    const QList<CameraData> samples = takeOfHours(hours);

    char folderTemplate[] = "/tmp/bench_export_XXXXXX";
    const char *folder = mkdtemp(folderTemplate);
    if (!folder) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string path =
        std::string(folder) + (binary ? "/take_binary.fbx" : "/take_ascii.fbx");
    const std::string plainPath = std::string(folder) + "/plain.fbx";

    double exportSeconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        QList<CameraData> copy = ownCopyOf(samples);
        std::remove(path.c_str()); // the writer would move the last one aside and keep it
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        writeOnce(copy, path, binary);
        exportSeconds += secondsSince(start);
    }
    const double meanExport = exportSeconds / double(state.iterations());

    double plainSeconds = 0.0;
    {
        const std::vector<char> bytes = contentsOf(path);
        for (int i = 0; i < 3 && plainSeconds >= 0.0; ++i) {
            const double once = plainWrite(bytes, plainPath);
            plainSeconds = once < 0.0 ? -1.0 : plainSeconds + once / 3.0;
        }
    }
    std::remove(plainPath.c_str());

    struct stat file {};
    std::remove(path.c_str());
    const long peak = peakOfOneWriteInFreshProcess(binary, hours, path);
    if (stat(path.c_str(), &file) != 0) {
        state.SkipWithError("no file written");
    } else if (peak < 0) {
        state.SkipWithError("peak memory not measured");
    } else if (plainSeconds <= 0.0) {
        state.SkipWithError("plain write failed");
    } else {
        const double peakBytes = double(peak) * 1024.0;
        state.counters["peak_MB"] = peakBytes / 1e6;
        state.counters["file_MB"] = double(file.st_size) / 1e6;
        state.counters["peak_per_file"] = peakBytes / double(file.st_size);
        state.counters["plain_ms"] = plainSeconds * 1e3;
        state.counters["x_plain"] = meanExport / plainSeconds;
        state.counters["keys"] = double(samples.size()) * 13;
    }
    std::remove(path.c_str());
    rmdir(folder);
}

} // namespace

BENCHMARK(writeTake)
    ->ArgNames({"binary", "hours"})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(writeTake)
    ->ArgNames({"binary", "hours"})
    ->Args({1, 10})
    ->Args({0, 10})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

int main(int argc, char **argv) {
    const std::string option = argc == 4 ? argv[1] : "";
    if (option.rfind(kPeakOption, 0) == 0)
        return reportPeakOfOneWrite(option.substr(sizeof kPeakOption - 1) == "binary",
                                    std::atoi(argv[2]), argv[3]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
