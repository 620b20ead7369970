#include "PixelConversion.h"

// This file is built with floating-point contraction off: every product, sum and difference below
// is rounded to single precision on its own, so the result is the same on every machine and the
// vector conversion can be checked against it bit for bit.

namespace {

std::uint8_t clampAndTruncate(float value) {
    if (value >= 255.0f)
        value = 255.0f;
    if (value < 0.0f)
        value = 0.0f;
    return static_cast<std::uint8_t>(static_cast<int>(value) & 0xFF);
}

} // namespace

void yuvToRgb(std::uint8_t y, std::uint8_t u, std::uint8_t v, std::uint8_t *r, std::uint8_t *g,
              std::uint8_t *b) {
    const float luma = static_cast<float>(y);
    const float blueDifference = static_cast<float>(u) - 128.0f;
    const float redDifference = static_cast<float>(v) - 128.0f;

    const float red = redDifference * 1.402f + luma;
    const float green = (luma - blueDifference * 0.344f) - redDifference * 0.714f;
    const float blue = blueDifference * 1.772f + luma;

    *r = clampAndTruncate(red);
    *g = clampAndTruncate(green);
    *b = clampAndTruncate(blue);
}

void convertUyvyToRgbScalar(const std::uint8_t *source, std::uint8_t *rgb) {
    constexpr std::size_t pairs = kUyvyFrameBytes / 4;
    for (std::size_t pair = 0; pair < pairs; ++pair) {
        const std::uint8_t *in = source + 4 * pair;
        std::uint8_t *out = rgb + 6 * pair;
        yuvToRgb(in[1], in[0], in[2], &out[0], &out[1], &out[2]);
        yuvToRgb(in[3], in[0], in[2], &out[3], &out[4], &out[5]);
    }
}
