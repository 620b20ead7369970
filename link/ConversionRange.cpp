/*
 * Checks converted values against what files and the conversion can hold: a sample passes only if
 * each of its twelve reals stays finite after rounding to single precision.
 */
#include "ConversionRange.h"

#include "PoseConversion.h"
#include "SinglePrecision.h"

#include <cmath>
#include <initializer_list>

bool sampleFitsFiles(const CameraData &data) {
    for (double value : {data.x, data.y, data.z, data.yaw, data.pitch, data.roll, data.focalLength,
                         data.focusDistance, data.distortionK1, data.distortionK2,
                         data.centerShiftX, data.centerShiftY})
        if (!std::isfinite(toSinglePrecision(value)))
            return false;
    return true;
}

bool constantsKeepConversionFinite(const vkxCameraConstants &constants) {
    return std::isfinite(sensorDiagonal(constants));
}
