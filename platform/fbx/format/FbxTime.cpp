#include "format/FbxTime.h"

#include <limits>

namespace fbx {

namespace {

// A frame times ticks-per-second can exceed 64 bits long before the result
// does (2^31 frames at NTSC is about 10^20 before the division).
__extension__ typedef __int128 Wide;

std::int64_t saturate(Wide value) {
    constexpr Wide lowest = std::numeric_limits<std::int64_t>::min();
    constexpr Wide highest = std::numeric_limits<std::int64_t>::max();
    if (value < lowest)
        return std::numeric_limits<std::int64_t>::min();
    if (value > highest)
        return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(value);
}

// Division rounded to the nearest integer, halves away from zero, so that
// frame -f lies exactly as far before 0 as frame f lies after it.
Wide divideRounded(Wide numerator, Wide denominator) {
    const Wide half = denominator / 2;
    return numerator >= 0 ? (numerator + half) / denominator : -((-numerator + half) / denominator);
}

} // namespace

FrameRate frameRateOf(TimeMode mode) {
    switch (mode) {
    case TimeMode::Frames120:
        return {120, 1};
    case TimeMode::Frames100:
        return {100, 1};
    case TimeMode::Frames60:
        return {60, 1};
    case TimeMode::Frames50:
        return {50, 1};
    case TimeMode::Frames48:
        return {48, 1};
    case TimeMode::Frames30:
    case TimeMode::Frames30Drop:
        return {30, 1};
    case TimeMode::NTSC_DropFrame:
    case TimeMode::NTSC_FullFrame:
        return {30000, 1001};
    case TimeMode::PAL:
        return {25, 1};
    case TimeMode::Frames24:
        return {24, 1};
    case TimeMode::Frames1000:
        return {1000, 1};
    case TimeMode::FilmFullFrame:
        return {24000, 1001};
    case TimeMode::Frames96:
        return {96, 1};
    case TimeMode::Frames72:
        return {72, 1};
    case TimeMode::Frames59_94:
        return {60000, 1001};
    case TimeMode::DefaultMode:
    case TimeMode::Custom:
        break;
    }
    return {30, 1};
}

Time Time::fromFrame(std::int64_t frame, TimeMode mode) {
    const FrameRate rate = frameRateOf(mode);
    const Wide scaled = Wide{frame} * kTicksPerSecond * rate.denominator;
    return Time(saturate(divideRounded(scaled, rate.numerator)));
}

} // namespace fbx
