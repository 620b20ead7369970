#pragma once

// One record under Objects for each kind of scene object.

#include "document/FbxFileRules.h"
#include "format/FbxRecord.h"

namespace fbx {

class AnimCurve;
class AnimCurveNode;
class AnimLayer;
class AnimStack;
class Camera;
class Node;

Record modelRecord(const Node &node);
Record cameraRecord(const Camera &camera);
// `local` and `reference` are the spans written as LocalStart/LocalStop and
// ReferenceStart/ReferenceStop.
Record animStackRecord(const AnimStack &stack, TimeSpan local, TimeSpan reference);
Record animLayerRecord(const AnimLayer &layer);
Record animCurveNodeRecord(const AnimCurveNode &curveNode);
// KeyTime and KeyValueFloat refer to the curve's own arrays: the record must
// be encoded before the curve changes or goes.
Record animCurveRecord(const AnimCurve &curve);

} // namespace fbx
