#pragma once

#include "CameraTypes.h"
#include "TrackingRecords.h"

// What the conversion may hand on. Finite records can still convert into values that no file
// can hold: a field of view of 0 gives an infinite focal length, a singular studio-to-camera
// matrix a NaN pose, and a value beyond the single-precision range turns infinite once the take
// writer rounds its keys. Readers reject files with such keys, so the worker drops these samples
// and constants as it drops malformed datagrams.

// Whether every value of the sample that the take and still files carry is finite once rounded
// to single precision.
bool sampleFitsFiles(const CameraData &data);

// Whether the field-of-view rule stays finite with these sensor sizes (already finite): the
// diagonal squares them, which overflows long before the sizes themselves do.
bool constantsKeepConversionFinite(const vkxCameraConstants &constants);
