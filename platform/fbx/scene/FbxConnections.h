#pragma once

// Connections between objects and properties, the way the writers make them:
// the node hierarchy, a node's attribute, the members of stacks and layers,
// and the curve nodes and curves that animate a property. They sit above
// every kind of object, so that no object needs to know the others.

namespace fbx {

class AnimCurve;
class AnimCurveNode;
class AnimLayer;
class Object;
class Property;

// Connects `source` to `destination`:
// - to an object's root property: a node becomes the owning node's child, a
//   camera its attribute, a layer a member of the owning stack, a curve node
//   a member of the owning layer;
// - to an animatable property (flag 2): a curve node becomes the property's
//   animation (a curve node animates one property, so it leaves any property
//   it animated before).
// False for any other pairing, and for objects of different scenes.
bool connectSrcObject(Property &destination, Object &source);

// The curve node that animates `property` in `layer`. When there is none and
// `create` is set, one is created typed after the property, made a member of
// the layer, bound to the property, and flag 4 is switched on; this needs
// flag 2 (nullptr without it).
AnimCurveNode *curveNodeOf(Property &property, AnimLayer &layer, bool create = false);

// The curve of a channel of the property named `propertyName` on the same
// object as `property` (nullptr: `property` itself) in `layer`; `channel`
// names the channel ("X", "Y", "Z"), nullptr means the first (for a Number,
// the only) one. With `create` set, a missing curve node and curve are
// created.
AnimCurve *curveOf(Property &property, AnimLayer &layer, const char *propertyName,
                   const char *channel, bool create = false);

} // namespace fbx
