#pragma once

// Key times. A time is a count of ticks, 46,186,158,000 to the second, the
// unit FBX 7.x files store; a frame number becomes a time through the frame
// rate of a time mode.

#include <cstdint>

namespace fbx {

// The time modes of a scene; the values are the ones files carry in TimeMode.
enum class TimeMode : int {
    DefaultMode = 0, // the default frame rate, 30 frames a second
    Frames120 = 1,
    Frames100 = 2,
    Frames60 = 3,
    Frames50 = 4,
    Frames48 = 5,
    Frames30 = 6,
    Frames30Drop = 7,
    NTSC_DropFrame = 8, // 30000/1001 frames a second; drop frame renumbers time code only
    NTSC_FullFrame = 9,
    PAL = 10,
    Frames24 = 11,
    Frames1000 = 12,
    FilmFullFrame = 13, // 24000/1001
    Custom = 14,        // a rate of the scene's own; frame times use the default rate
    Frames96 = 15,
    Frames72 = 16,
    Frames59_94 = 17,
};

// A frame rate as an exact fraction: frames = numerator / denominator a second.
struct FrameRate {
    std::int64_t numerator = 30;
    std::int64_t denominator = 1;
};

// The frame rate of a mode; modes outside the list above, DefaultMode and
// Custom give the default rate.
FrameRate frameRateOf(TimeMode mode);

class Time {
public:
    static constexpr std::int64_t kTicksPerSecond = 46186158000;

    constexpr Time() = default;
    constexpr explicit Time(std::int64_t ticks) : ticks_(ticks) {}

    // The time of frame number `frame` (negative numbers lie before time 0).
    // Where the exact time is not a whole number of ticks (NTSC: 1541078138.6
    // ticks a frame) it is rounded to the nearest tick, so that frame 30 at
    // NTSC_DropFrame is exactly 1.001 s and no error accumulates over a take.
    static Time fromFrame(std::int64_t frame, TimeMode mode);

    constexpr std::int64_t ticks() const { return ticks_; }
    double seconds() const { return static_cast<double>(ticks_) / kTicksPerSecond; }

    friend constexpr bool operator==(Time a, Time b) { return a.ticks_ == b.ticks_; }
    friend constexpr bool operator!=(Time a, Time b) { return a.ticks_ != b.ticks_; }
    friend constexpr bool operator<(Time a, Time b) { return a.ticks_ < b.ticks_; }
    friend constexpr bool operator>(Time a, Time b) { return a.ticks_ > b.ticks_; }
    friend constexpr bool operator<=(Time a, Time b) { return a.ticks_ <= b.ticks_; }
    friend constexpr bool operator>=(Time a, Time b) { return a.ticks_ >= b.ticks_; }

private:
    std::int64_t ticks_ = 0;
};

} // namespace fbx
