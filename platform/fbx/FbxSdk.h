#pragma once

// Everything the FBX writers use: the scene model and the exporter.

#include "FbxAnimCurve.h"
#include "FbxAnimCurveNode.h"
#include "FbxAnimStack.h"
#include "FbxCamera.h"
#include "FbxExporter.h"
#include "FbxIOPluginRegistry.h"
#include "FbxIOSettings.h"
#include "FbxManager.h"
#include "FbxNode.h"
#include "FbxObject.h"
#include "FbxProperty.h"
#include "FbxScene.h"
#include "FbxTime.h"
