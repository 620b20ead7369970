#pragma once

// The time span a stack covers in a file. A stack whose own span is unset
// (0 to 0, as new stacks are) gets the span of its keys, so that a reader
// that plays or bakes the take's span sees every key.

#include "document/FbxObjectRecords.h"

namespace fbx {

class AnimStack;

TimeSpan localSpanOf(const AnimStack &stack);
TimeSpan referenceSpanOf(const AnimStack &stack);

} // namespace fbx
