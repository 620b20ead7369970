#include "ConversionRange.h"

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
    // The same expression as the diagonal of the field-of-view rule.
    return std::isfinite(std::sqrt(constants.sensorWidth * constants.sensorWidth +
                                   constants.sensorHeight * constants.sensorHeight));
}
