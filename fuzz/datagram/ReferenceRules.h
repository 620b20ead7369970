#pragma once

// A second, independent statement of the datagram rules for the fuzz entry point to check the
// receiver against: written plainly from the rules, with the C library's own conversions for
// the numbers, and sharing no code with the receiver or its text readers.

#include "TrackingRecords.h"

#include <cstddef>

struct ReferenceVerdict {
    enum Kind { Malformed, Params, Constants } kind = Malformed;
    vkxCameraParams params{};
    vkxCameraConstants constants{};
};

// The verdict on one datagram of at most 4096 bytes.
ReferenceVerdict referenceVerdict(const unsigned char *datagram, std::size_t length);

// Record equality as the checks need it: reals bit for bit, except that values too small for a
// normal double count as equal (the two conversions may round those differently).
bool sameParams(const vkxCameraParams &a, const vkxCameraParams &b);
bool sameConstants(const vkxCameraConstants &a, const vkxCameraConstants &b);
