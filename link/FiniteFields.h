#pragma once

#include "TrackingRecords.h"

// Whether every real of a record that the conversion carries into a CameraData or a
// CameraConstants is finite. A NaN or an infinity there would only poison the takes (readers
// of the written files reject them), so the receiver treats such a record as malformed. Reals
// that nothing reads (the spare ones, pose elements the pose does not use) are not looked at.
// Finite reals can still convert into values no file holds; the worker checks those once
// converted (ConversionRange.h), since the conversion depends on the constants in force.
bool sampleFieldsAreFinite(const vkxCameraParams &params);
bool constantsFieldsAreFinite(const vkxCameraConstants &constants);
