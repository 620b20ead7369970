#include "FiniteFields.h"

#include <cmath>
#include <initializer_list>

namespace {

bool allFinite(std::initializer_list<double> values) {
    for (double value : values)
        if (!std::isfinite(value))
            return false;
    return true;
}

// The pose elements the conversion reads: x y z a b c of the six-value form; of a matrix, the
// elements of position and angles, or all sixteen when it is inverted.
bool poseIsFinite(const vkxCameraParams &params) {
    const double *v = params.poseValues;
    if (params.modeFlags & vkxMode::euler)
        return allFinite({v[0], v[1], v[2], v[3], v[4], v[5]});
    if (params.modeFlags & vkxMode::studioToCamera) {
        for (int k = 0; k < 16; ++k)
            if (!std::isfinite(v[k]))
                return false;
        return true;
    }
    return allFinite({v[0], v[1], v[4], v[5], v[8], v[9], v[10], v[12], v[13], v[14]});
}

} // namespace

bool sampleFieldsAreFinite(const vkxCameraParams &params) {
    return poseIsFinite(params) &&
           allFinite({params.lensValue, params.centerShiftX, params.centerShiftY,
                      params.distortionK1, params.distortionK2, params.focusDistance});
}

bool constantsFieldsAreFinite(const vkxCameraConstants &constants) {
    return allFinite({constants.sensorWidth, constants.sensorHeight});
}
