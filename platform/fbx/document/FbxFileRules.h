#pragma once

// What a file holds beyond what the writers set: every rule of that kind is
// decided here, except the properties each class of object is born with.
// - Property defaults: the properties a class of object is born with and
//   their values until set come from the class tables
//   (scene/FbxClassProperties.h), which give the file's property templates
//   too, so an object and its template always agree.
// - Derived angles: under the focal-length aperture mode a camera's
//   FieldOfView, FieldOfViewX and FieldOfViewY follow its focal length and
//   film size, so readers that take the angle see the stated lens.
// - Stack spans: a stack whose own span is unset (0 to 0, as new stacks are)
//   gets the span of its keys, so a reader that plays or bakes the take's
//   span sees every key.
// - Keyless curves: a curve without keys is left out of the file (readers
//   crash on one); its curve node's channel value stands for it.

#include "format/FbxRecord.h"
#include "format/FbxTime.h"

namespace fbx {

class AnimCurve;
class AnimStack;
class Camera;

struct TimeSpan {
    Time start;
    Time stop;
};

TimeSpan localSpanOf(const AnimStack &stack);
TimeSpan referenceSpanOf(const AnimStack &stack);

// Sets the angles in `properties`, the camera's Properties70 record.
void deriveFieldOfView(const Camera &camera, Record &properties);

bool isCurveWritten(const AnimCurve &curve);

} // namespace fbx
