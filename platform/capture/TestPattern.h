#pragma once

// The virtual card's picture in 8-bit YUV 4:2:2 (U, Y0, V, Y1 per pixel pair): colour bars over
// the upper two thirds, a grey ramp that scrolls below them, and a white square that travels across
// the bars, so every frame differs from the one before and stills taken a second apart differ too.

#include <cstdint>
#include <vector>

class TestPattern {
public:
    // An even width; any height.
    TestPattern(std::int32_t width, std::int32_t height);

    // Paints frame `frameNumber` into the one buffer, which each call reuses.
    void paint(std::uint64_t frameNumber);
    std::uint8_t *bytes() { return pixels.data(); }
    std::int32_t rowBytes() const { return width * 2; }

private:
    std::int32_t width;
    std::int32_t height;
    std::vector<std::uint8_t> barsRow;
    std::vector<std::uint8_t> rampRows; // two ramps side by side, so a shifted copy never wraps
    std::vector<std::uint8_t> pixels;
};
