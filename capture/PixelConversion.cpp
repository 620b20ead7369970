#include "PixelConversion.h"

// Placeholder until the conversion lands.
void yuvToRgb(std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t *r, std::uint8_t *g,
              std::uint8_t *b) {
    *r = *g = *b = 0;
}
void convertUyvyToRgb(const std::uint8_t *, std::uint8_t *) {}
