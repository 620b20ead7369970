// One hour of a take at 60 Hz (216,000 samples, 13 curves, 2.8 million keys)
// written by the take writer into a temporary folder, binary and text.
// Targets on the development machine: binary within 0.5 s, text within 1.5 s,
// the export's peak memory within 250 MB.
//
// Counters (MB = 10^6 bytes): peak_MB is the resident-memory high-water mark
// of one write above what the process held before it (the take's samples are
// in that baseline), measured in a fresh process so that memory kept by the
// allocator from earlier runs cannot hide it; file_MB is the written file.

#include "TakeFbxWriter.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kSamples = 60 * 60 * 60;
constexpr int kFrames60 = 3;

QList<CameraData> hourLongTake() {
    QList<CameraData> samples;
    samples.reserve(kSamples);
    for (int i = 0; i < kSamples; ++i) {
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

void writeOnce(const QList<CameraData> &take, const std::string &path, bool binary) {
    QList<CameraData> samples = take;
    writeTakeFbx(CameraConstants{1920, 1080, 23.76, 13.365}, samples, path, binary, false,
                 kFrames60);
}

// The child's side: one write, then its peak in kilobytes on standard output.
int reportPeakOfOneWrite(bool binary, const std::string &path) {
    const QList<CameraData> samples = hourLongTake();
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
long peakOfOneWriteInFreshProcess(bool binary, const std::string &path) {
    // Resolved here: in the shell that popen() starts, /proc/self is the shell.
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0)
        return -1;
    const std::string command =
        std::string(self) + " " + kPeakOption + (binary ? "binary " : "ascii ") + path;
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

void writeHourLongTake(benchmark::State &state) {
    const bool binary = state.range(0) != 0;
    QList<CameraData> samples = hourLongTake();

    char folderTemplate[] = "/tmp/bench_export_XXXXXX";
    const char *folder = mkdtemp(folderTemplate);
    if (!folder) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string path =
        std::string(folder) + (binary ? "/take_binary.fbx" : "/take_ascii.fbx");

    for (auto _ : state)
        writeOnce(samples, path, binary);

    struct stat file {};
    const long peak = peakOfOneWriteInFreshProcess(binary, path);
    if (stat(path.c_str(), &file) != 0) {
        state.SkipWithError("no file written");
    } else if (peak < 0) {
        state.SkipWithError("peak memory not measured");
    } else {
        state.counters["peak_MB"] = double(peak) * 1024.0 / 1e6;
        state.counters["file_MB"] = double(file.st_size) / 1e6;
        state.counters["keys"] = double(samples.size()) * 13;
    }
    std::remove(path.c_str());
    rmdir(folder);
}

} // namespace

BENCHMARK(writeHourLongTake)
    ->ArgName("binary")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

int main(int argc, char **argv) {
    const std::string option = argc == 3 ? argv[1] : "";
    if (option.rfind(kPeakOption, 0) == 0)
        return reportPeakOfOneWrite(option.substr(sizeof kPeakOption - 1) == "binary", argv[2]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
