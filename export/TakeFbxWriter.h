#pragma once

// Writes one recorded take as an FBX file holding a single animated camera:
// the node "ValdCameraNode" with its camera "ValdCamera", animated by one key
// per sample on thirteen curves in the stack "ValdAnimationStack", layer
// "Layer0". Runs to its end before it returns; failures are reported on
// standard output only.

#include "CameraTypes.h"

#include <QList>
#include <string>

// `samples` get the frame-number fix-up written back (see TakeFrameNumbers.h).
// `binary` chooses binary or text FBX; `startAtZero` shifts all keys so the
// first sample's keys lie at time 0; `timeMode` is the FBX time mode of the
// tracking rate (11, 10, 8, 4 or 3 for 24, 25, 29.97 drop-frame, 50, 60 Hz).
void writeTakeFbx(const CameraConstants &constants, QList<CameraData> &samples,
                  const std::string &fileName, bool binary, bool startAtZero, int timeMode);
