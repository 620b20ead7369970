/*
 * Converts the tracker's parameter and constants records into the link's camera types.
 * cameraDataFromParams builds a 4 x 4 pose with poseMatrix, reads the position from its last
 * column and yaw, pitch and roll from its rotation part, and takes the focal length either as
 * given or from a field of view and the sensor size. The constants passed in must be those in
 * force, since only they supply the sensor size.
 */
#include "PoseConversion.h"

#include "SinglePrecision.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat4x4.hpp>

namespace {

// The tracker's own figures: pi taken as 3.1415926535898 (and as 3.14159265359 for the field
// of view), and pi / 180 rounded to single precision for the diagonal field of view. Samples
// must come out as the tracker's other tools compute them, so these stay as they are.
constexpr double DEG_TO_RAD = 3.1415926535898 / 180.0;
constexpr double HALF_PI = 3.1415926535898 / 2.0;
constexpr double RAD_TO_DEG = 180.0 / 3.1415926535898;
constexpr double FOV_DEG_TO_RAD = 3.14159265359 / 180.0;
constexpr double FOV_DEG_TO_RAD_DIAGONAL = 0.01745329238474369;
constexpr double GIMBAL_TOLERANCE = 0.0001; // radians from straight up or down

// The matrix elements go through single precision, as the tracker's own matrices do.
double throughSinglePrecision(double value) {
    return static_cast<double>(toSinglePrecision(value));
}

// Euler poses compose translation, then rotations about x by c, y by minus b and z by minus a,
// each multiplied on the right, so a point is turned about z first. Either form is inverted when
// the studio-to-camera bit is set.
glm::dmat4 poseMatrix(const vkxCameraParams &params) {
    glm::dmat4 pose(1.0);
    const double *v = params.poseValues;
    if (params.modeFlags & vkxMode::euler) {
        pose = glm::translate(pose, glm::dvec3(v[0], 0.0, 0.0));
        pose = glm::translate(pose, glm::dvec3(0.0, v[1], 0.0));
        pose = glm::translate(pose, glm::dvec3(0.0, 0.0, v[2]));
        pose = glm::rotate(pose, v[5] * DEG_TO_RAD, glm::dvec3(1.0, 0.0, 0.0));
        pose = glm::rotate(pose, -(v[4] * DEG_TO_RAD), glm::dvec3(0.0, 1.0, 0.0));
        pose = glm::rotate(pose, -(v[3] * DEG_TO_RAD), glm::dvec3(0.0, 0.0, 1.0));
    } else {
        // The record's sixteen values are already column-major, as glm stores its matrices, so
        // they are copied index for index.
        double *m = glm::value_ptr(pose);
        for (int k = 0; k < 16; ++k)
            m[k] = throughSinglePrecision(v[k]);
    }
    if (params.modeFlags & vkxMode::studioToCamera)
        pose = glm::inverse(pose);
    return pose;
}

double focalLength(const vkxCameraParams &params, const vkxCameraConstants &constants) {
    if (!(params.modeFlags & vkxMode::fieldOfView))
        return params.lensValue;
    double size = constants.sensorWidth;
    double toRadians = FOV_DEG_TO_RAD;
    if (params.modeFlags & vkxMode::vertical) {
        size = constants.sensorHeight;
    } else if (params.modeFlags & vkxMode::diagonal) {
        size = sensorDiagonal(constants);
        toRadians = FOV_DEG_TO_RAD_DIAGONAL;
    }
    // Half the sensor size over the tangent of half the angle: a 36 mm width at 90 degrees gives
    // 18 / tan(45 degrees), close to 18 mm. Vertical is tested before diagonal, so it wins when
    // both bits are set. A field of view of 0 divides by a zero tangent and gives an infinity,
    // which sampleFitsFiles catches.
    return (size * 0.5) / std::tan((params.lensValue * toRadians) * 0.5);
}

} // namespace

// Squaring both sizes overflows to infinity once a size passes about 1.3e154, far below the double
// limit; constantsKeepConversionFinite tests this.
double sensorDiagonal(const vkxCameraConstants &constants) {
    return std::sqrt(constants.sensorWidth * constants.sensorWidth +
                     constants.sensorHeight * constants.sensorHeight);
}

CameraData cameraDataFromParams(const vkxCameraParams &params,
                                const vkxCameraConstants &constants) {
    const glm::dmat4 pose = poseMatrix(params);
    const double *m = glm::value_ptr(pose);

    // m[8], m[9] and m[10] are the third column's top three rows; with the second argument never
    // negative, pitch stays within -90 to 90 degrees.
    double pitch = std::atan2(-m[8], std::sqrt(m[10] * m[10] + m[9] * m[9]));
    double yaw = 0.0;
    double roll = 0.0;
    // Within 0.0001 radians of straight up or down, yaw and roll cannot be told apart, so yaw
    // stays 0 and the whole turn goes into roll, with its sign flipped when looking down.
    if (std::fabs(pitch - HALF_PI) < GIMBAL_TOLERANCE) {
        roll = std::atan2(m[1], m[5]); // straight up: yaw and roll share one axis
    } else if (std::fabs(pitch + HALF_PI) < GIMBAL_TOLERANCE) {
        roll = -std::atan2(m[1], m[5]);
    } else {
        yaw = std::atan2(m[4], m[0]);
        roll = std::atan2(m[9], m[10]);
    }

    CameraData data;
    data.x = m[12];
    data.y = m[13];
    data.z = m[14];
    data.yaw = yaw * RAD_TO_DEG;
    data.pitch = pitch * RAD_TO_DEG;
    data.roll = roll * RAD_TO_DEG;
    data.focalLength = focalLength(params, constants);
    data.focusDistance = params.focusDistance;
    data.distortionK1 = params.distortionK1;
    data.distortionK2 = params.distortionK2;
    data.centerShiftX = params.centerShiftX;
    data.centerShiftY = params.centerShiftY;
    // Frame counts of 2^31 and above come out negative, for example 4294967295 as -1.
    data.timecodeFrames = static_cast<std::int32_t>(params.timecodeFrames); // two's complement
    return data;
}

CameraConstants cameraConstantsFromRecord(const vkxCameraConstants &constants) {
    CameraConstants result;
    // The other way round: a negative image size becomes a large unsigned one, -1 as 4294967295.
    result.imageWidth = static_cast<std::uint32_t>(constants.imageWidth);
    result.imageHeight = static_cast<std::uint32_t>(constants.imageHeight);
    result.sensorWidth = constants.sensorWidth;
    result.sensorHeight = constants.sensorHeight;
    return result;
}
