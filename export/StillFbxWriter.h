#pragma once

// Writes one sample as a still FBX file: the same camera node and camera as a
// take, with the sample's values set directly on their properties and no
// animation at all. Always text FBX. Failures are reported on standard
// output only.

#include "CameraTypes.h"

#include <string>

void writeStillFbx(const CameraConstants &constants, const CameraData &sample,
                   const std::string &fileName);
