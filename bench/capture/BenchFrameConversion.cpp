// Converting one 1920 x 1080 '2vuy' frame to RGB888: the vector conversion against the memory
// floor (reading the frame and writing the RGB buffer once with plain copies) and against the
// pixel-by-pixel loop over yuvToRgb.

#include "PixelConversion.h"
#include "RatioReport.h"
#include "StudioFrame.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Built on the first call and kept for the process, so generating the frame stays out of every
// timed loop and all three benchmarks convert the same bytes.
const std::vector<std::uint8_t> &sourceFrame() {
    static const std::vector<std::uint8_t> frame = studioFrame();
    return frame;
}

// The floor reads the '2vuy' frame once and writes every byte of the RGB buffer once. It copies
// the frame into the front of the buffer and fills the rest. For 1920 x 1080 that is 4,147,200
// bytes copied (two a pixel) and 2,073,600 filled, making up the 6,220,800 of RGB888.
void BM_MemoryFloor(benchmark::State &state) {
    const std::vector<std::uint8_t> &frame = sourceFrame();
    std::vector<std::uint8_t> rgb(kRgbStillBytes);
    for (auto _ : state) {
        std::memcpy(rgb.data(), frame.data(), kUyvyFrameBytes);
        std::memset(rgb.data() + kUyvyFrameBytes, 0x5A, kRgbStillBytes - kUyvyFrameBytes);
        // Nothing reads `rgb` afterwards, so without this the compiler could drop the stores as
        // dead.
        benchmark::ClobberMemory();
    }
    // Counts input read plus output written, 10,368,000 bytes a frame. The same count is used in
    // all three benchmarks, so their throughputs compare directly.
    state.SetBytesProcessed(state.iterations() * std::int64_t(kUyvyFrameBytes + kRgbStillBytes));
}
// UseRealTime makes the reported name end in "/real_time", which is the name main's ratios look
// up.
BENCHMARK(BM_MemoryFloor)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_ConvertUyvyToRgb(benchmark::State &state) {
    const std::vector<std::uint8_t> &frame = sourceFrame();
    std::vector<std::uint8_t> rgb(kRgbStillBytes);
    for (auto _ : state) {
        convertUyvyToRgb(frame.data(), rgb.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(kUyvyFrameBytes + kRgbStillBytes));
}
BENCHMARK(BM_ConvertUyvyToRgb)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_ConvertUyvyToRgbScalar(benchmark::State &state) {
    const std::vector<std::uint8_t> &frame = sourceFrame();
    std::vector<std::uint8_t> rgb(kRgbStillBytes);
    for (auto _ : state) {
        convertUyvyToRgbScalar(frame.data(), rgb.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(kUyvyFrameBytes + kRgbStillBytes));
}
BENCHMARK(BM_ConvertUyvyToRgbScalar)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReport report;
    // The vector conversion should take at most twice the floor, and the scalar loop at least six
    // times the vector one.
    report.addRatio("BM_ConvertUyvyToRgb/real_time", "BM_MemoryFloor/real_time", "<= 2");
    report.addRatio("BM_ConvertUyvyToRgbScalar/real_time", "BM_ConvertUyvyToRgb/real_time", ">= 6");
    report.addRatio("BM_ConvertUyvyToRgbScalar/real_time", "BM_MemoryFloor/real_time",
                    "none, for comparison");
    // The report collects each run's time per iteration and prints the ratios after the console
    // output.
    benchmark::RunSpecifiedBenchmarks(&report);
    benchmark::Shutdown();
    return 0;
}
