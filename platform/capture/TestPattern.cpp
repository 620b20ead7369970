/*
 * Paints YUV 4:2:2 test frames into one reused buffer from rows the constructor prepares: a row of
 * bars and a ramp twice the width. paint copies the bars row into the upper two thirds and a
 * shifted slice of the ramp into the rest, then draws a white square whose place depends on the
 * frame number.
 */
#include "TestPattern.h"

#include <algorithm>
#include <cstring>

namespace {

struct Yuv {
    std::uint8_t y, u, v;
};

// 75 % bars in studio range: white, yellow, cyan, green, magenta, red, blue, black.
constexpr Yuv kBars[] = {{180, 128, 128}, {168, 44, 136}, {145, 147, 44}, {133, 63, 52},
                         {63, 193, 204},  {51, 109, 212}, {28, 212, 120}, {16, 128, 128}};
constexpr std::int32_t kBarCount = 8;
constexpr std::int32_t kRampStepPerFrame = 8; // pixels, even: pairs stay aligned
constexpr std::int32_t kSquareSize = 120;
constexpr std::int32_t kSquareStepPerFrame = 16;

void putPair(std::uint8_t *at, Yuv colour) {
    at[0] = colour.u;
    at[1] = colour.y;
    at[2] = colour.v;
    at[3] = colour.y;
}

} // namespace

TestPattern::TestPattern(std::int32_t width, std::int32_t height)
    : width(width), height(height), barsRow(std::size_t(width) * 2),
      rampRows(std::size_t(width) * 4), pixels(std::size_t(width) * 2 * std::size_t(height)) {
    for (std::int32_t x = 0; x + 1 < width; x += 2)
        putPair(&barsRow[std::size_t(x) * 2], kBars[std::int64_t(x) * kBarCount / width]);
    for (std::int32_t x = 0; x + 1 < 2 * width; x += 2) {
        const auto luma = std::uint8_t(16 + std::int64_t(x % width) * 219 / width);
        putPair(&rampRows[std::size_t(x) * 2], {luma, 128, 128});
    }
}

void TestPattern::paint(std::uint64_t frameNumber) {
    if (width < 2 || height < 1)
        return;
    const std::size_t stride = std::size_t(width) * 2;
    const std::int32_t barsHeight = height * 2 / 3;
    for (std::int32_t row = 0; row < barsHeight; ++row)
        std::memcpy(&pixels[row * stride], barsRow.data(), stride);

    // For frame 300 at width 1920, 2400 % 1920 gives 480. The shift stays under the width and is
    // made even, so a width-long copy from it stays inside the doubled ramp.
    const auto rampShift = std::size_t(frameNumber * kRampStepPerFrame % std::uint64_t(width));
    for (std::int32_t row = barsHeight; row < height; ++row)
        std::memcpy(&pixels[row * stride], &rampRows[(rampShift & ~std::size_t(1)) * 2], stride);

    const std::int32_t side = std::min({kSquareSize, width, barsHeight}) & ~1;
    if (side <= 0)
        return;
    const auto travel = std::uint64_t(width - side + 1);
    // At width 1920 with side 120, travel is 1801; frame 200 gives 3200 % 1801 = 1399, made even
    // to 1398. The right edge never passes the width.
    const auto left = std::int32_t(frameNumber * kSquareStepPerFrame % travel) & ~1;
    const std::int32_t top = (barsHeight - side) / 2;
    for (std::int32_t row = top; row < top + side; ++row)
        for (std::int32_t x = left; x < left + side; x += 2)
            putPair(&pixels[row * stride + std::size_t(x) * 2], {235, 128, 128});
}
