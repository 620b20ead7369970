#pragma once

// Frame numbers of a take's keys. Time codes are 32-bit signed counts that
// may wrap, so all arithmetic here wraps in 32 bits on purpose (done in
// unsigned, where wrapping is defined).

#include "CameraTypes.h"

#include <QList>
#include <cstdint>

// A tracker that sends no running time code repeats one count for every
// sample: each later sample that carries the first sample's count gets the
// first count plus its position instead, written back into the list. Counts
// that differ from the first are left alone; fewer than two samples are
// left as they are.
void fixUpFrameNumbers(QList<CameraData> &samples);

// The amount added to every count before it becomes a key's frame number:
// minus the first count when the take starts at zero and holds a sample,
// else 0.
std::int32_t keyFrameOffset(const QList<CameraData> &samples, bool startAtZero);

// A sample's count plus the offset (32-bit, wrapping), widened with its sign.
std::int64_t keyFrameNumber(std::int32_t count, std::int32_t offset);
