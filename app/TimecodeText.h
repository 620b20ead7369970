#pragma once

#include <QString>
#include <cstdint>

// A frame count at `rate` frames a second as hours (wrapping at 24), minutes, seconds and
// frames, each zero-filled to two digits (frames to three above 100 frames a second), joined by
// `separator`: ":" on screen, "." in file names. Unsigned 32-bit arithmetic throughout, so a
// count stored as a negative 32-bit number reads as its unsigned counterpart.
QString formatTimecode(std::uint32_t count, std::uint32_t rate, const QString &separator);
