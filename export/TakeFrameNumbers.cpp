#include "TakeFrameNumbers.h"

namespace {

std::int32_t wrappingAdd(std::int32_t a, std::uint32_t b) {
    // Conversion of an out-of-range unsigned value to int32_t is defined as
    // modulo 2^32 (C++20 wording, and what every C++17 compiler does).
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + b);
}

} // namespace

void fixUpFrameNumbers(QList<CameraData> &samples) {
    if (samples.size() < 2)
        return;
    const std::int32_t first = samples.front().timecodeFrames;
    for (int position = 1; position < samples.size(); ++position) {
        // Read through at(): writing access would copy a shared list even
        // when no count changes.
        if (samples.at(position).timecodeFrames == first)
            samples[position].timecodeFrames =
                wrappingAdd(first, static_cast<std::uint32_t>(position));
    }
}

std::int32_t keyFrameOffset(const QList<CameraData> &samples, bool startAtZero) {
    if (!startAtZero || samples.isEmpty())
        return 0;
    // Negating the lowest count would overflow; wrapping gives it back unchanged,
    // which still moves the first key to frame 0.
    return static_cast<std::int32_t>(0u -
                                     static_cast<std::uint32_t>(samples.front().timecodeFrames));
}

std::int64_t keyFrameNumber(std::int32_t count, std::int32_t offset) {
    return wrappingAdd(count, static_cast<std::uint32_t>(offset));
}
