#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kStillWidth = 1920;
constexpr int kStillHeight = 1080;
constexpr std::size_t kUyvyFrameBytes = kStillWidth * kStillHeight * 2; // 4,147,200
constexpr std::size_t kRgbStillBytes = kStillWidth * kStillHeight * 3;  // 6,220,800

// One pixel, full-range, in single precision: the definition the frame conversion must match.
void yuvToRgb(std::uint8_t y, std::uint8_t u, std::uint8_t v, std::uint8_t *r, std::uint8_t *g,
              std::uint8_t *b);

// A whole 1920 x 1080 '2vuy' frame (pairs of U, Y0, V, Y1; kUyvyFrameBytes) into packed RGB888
// (kRgbStillBytes), both pixels of a pair sharing its U and V. Vector code chosen for the CPU at
// run time, bit-exact with yuvToRgb.
void convertUyvyToRgb(const std::uint8_t *source, std::uint8_t *rgb);

// The same conversion one pixel at a time through yuvToRgb: the reference the vector code is
// measured and checked against.
void convertUyvyToRgbScalar(const std::uint8_t *source, std::uint8_t *rgb);
