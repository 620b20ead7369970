#pragma once

// A '2vuy' frame with the look of a camera picture: eight colour bars over the upper two thirds,
// a luma ramp below, and a little noise everywhere as a sensor gives it. Conversion speed does not
// depend on the values; JPEG encoding and the scalar loop's branches do, so the benchmarks use
// realistic content rather than random bytes.

#include "PixelConversion.h"

#include <cstdint>
#include <random>
#include <vector>

inline std::vector<std::uint8_t> studioFrame() {
    struct Yuv {
        int y, u, v;
    };
    // 75 % bars: white, yellow, cyan, green, magenta, red, blue, black.
    const Yuv bars[8] = {{180, 128, 128}, {162, 44, 142}, {131, 156, 44}, {112, 72, 58},
                         {84, 184, 198},  {65, 100, 212}, {35, 212, 114}, {16, 128, 128}};
    std::vector<std::uint8_t> uyvy(kUyvyFrameBytes);
    std::mt19937 random(1);
    std::uniform_int_distribution<int> noise(-3, 3);
    const auto clampByte = [](int value) {
        return std::uint8_t(value < 0 ? 0 : value > 255 ? 255 : value);
    };
    for (int row = 0; row < kStillHeight; ++row) {
        for (int pair = 0; pair < kStillWidth / 2; ++pair) {
            const bool ramp = row >= kStillHeight * 2 / 3;
            const Yuv colour = ramp ? Yuv{16 + 219 * pair / (kStillWidth / 2), 128, 128}
                                    : bars[pair * 8 / (kStillWidth / 2)];
            std::uint8_t *out = &uyvy[(std::size_t(row) * kStillWidth / 2 + pair) * 4];
            out[0] = clampByte(colour.u + noise(random));
            out[1] = clampByte(colour.y + noise(random));
            out[2] = clampByte(colour.v + noise(random));
            out[3] = clampByte(colour.y + noise(random));
        }
    }
    return uyvy;
}
