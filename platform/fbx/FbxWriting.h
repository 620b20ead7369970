#pragma once

// The FBX layer as the writers see it: the scene model they build (manager,
// IO settings and writer formats, scene, node, camera, properties,
// animation) and the exporter that writes it. Everything else in the layer
// is its own business.

#include "document/FbxExporter.h"
#include "format/FbxTime.h"
#include "scene/FbxAnimCurve.h"
#include "scene/FbxAnimCurveNode.h"
#include "scene/FbxAnimStack.h"
#include "scene/FbxCamera.h"
#include "scene/FbxConnections.h"
#include "scene/FbxIOPluginRegistry.h"
#include "scene/FbxIOSettings.h"
#include "scene/FbxManager.h"
#include "scene/FbxNode.h"
#include "scene/FbxObject.h"
#include "scene/FbxProperty.h"
#include "scene/FbxScene.h"
