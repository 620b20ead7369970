#pragma once

#include "CameraTypes.h"
#include "TrackingRecords.h"

// Turns a parameter record into a camera sample: pose matrix (inverted for a studio-to-camera
// pose), position, yaw, pitch and roll in degrees, and the focal length, from a field of view
// with the sensor size of constants where the record says so.
CameraData cameraDataFromParams(const vkxCameraParams &params, const vkxCameraConstants &constants);

// The sensor's diagonal, which a diagonal field of view is measured over.
double sensorDiagonal(const vkxCameraConstants &constants);

CameraConstants cameraConstantsFromRecord(const vkxCameraConstants &constants);
