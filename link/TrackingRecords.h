#pragma once

// The tracker's two records. Each is, byte for byte, the binary body of its datagram
// (little-endian, IEEE doubles), so a binary body is copied straight into one.

#include <cstddef>
#include <cstdint>

struct vkxCameraParams {
    std::uint32_t recordId;  // carried, not interpreted
    std::uint32_t modeFlags; // see vkxMode below
    double poseValues[16];   // column-major 4 x 4 matrix, or x y z a b c in 0..5 (euler)
    double lensValue;        // focal length (mm) or field of view (degrees)
    double centerShiftX;
    double centerShiftY;
    double distortionK1;
    double distortionK2;
    double focusDistance;
    double spareReal; // not interpreted
    std::uint32_t timecodeFrames;
    std::uint32_t padding;
};

struct vkxCameraConstants {
    std::uint32_t recordId;  // carried, not interpreted
    std::int32_t imageWidth; // pixels
    std::int32_t imageHeight;
    std::int32_t spareInt1;
    std::int32_t spareInt2;
    std::int32_t spareInt3;
    std::int32_t spareInt4;
    std::uint32_t padding;
    double sensorWidth; // millimetres
    double sensorHeight;
    double spareReal1;
    double spareReal2;
};

// Bits of modeFlags that the link interprets; the others are carried unchanged.
namespace vkxMode {
constexpr std::uint32_t euler = 0x01;          // clear: matrix
constexpr std::uint32_t studioToCamera = 0x02; // clear: camera_to_studio
constexpr std::uint32_t fieldOfView = 0x10;    // clear: image_distance
constexpr std::uint32_t vertical = 0x20;       // wins over diagonal
constexpr std::uint32_t diagonal = 0x40;       // both clear: horizontal
} // namespace vkxMode

// The wire layout is fixed: the records must match it exactly.
static_assert(sizeof(double) == 8, "reals travel as IEEE doubles");
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "bodies are copied as little-endian");
static_assert(sizeof(vkxCameraParams) == 200, "parameter body is 200 bytes");
static_assert(offsetof(vkxCameraParams, recordId) == 0);
static_assert(offsetof(vkxCameraParams, modeFlags) == 4);
static_assert(offsetof(vkxCameraParams, poseValues) == 8);
static_assert(offsetof(vkxCameraParams, lensValue) == 136);
static_assert(offsetof(vkxCameraParams, centerShiftX) == 144);
static_assert(offsetof(vkxCameraParams, centerShiftY) == 152);
static_assert(offsetof(vkxCameraParams, distortionK1) == 160);
static_assert(offsetof(vkxCameraParams, distortionK2) == 168);
static_assert(offsetof(vkxCameraParams, focusDistance) == 176);
static_assert(offsetof(vkxCameraParams, spareReal) == 184);
static_assert(offsetof(vkxCameraParams, timecodeFrames) == 192);
static_assert(offsetof(vkxCameraParams, padding) == 196);

static_assert(sizeof(vkxCameraConstants) == 64, "constants body is 64 bytes");
static_assert(offsetof(vkxCameraConstants, recordId) == 0);
static_assert(offsetof(vkxCameraConstants, imageWidth) == 4);
static_assert(offsetof(vkxCameraConstants, imageHeight) == 8);
static_assert(offsetof(vkxCameraConstants, spareInt1) == 12);
static_assert(offsetof(vkxCameraConstants, spareInt2) == 16);
static_assert(offsetof(vkxCameraConstants, spareInt3) == 20);
static_assert(offsetof(vkxCameraConstants, spareInt4) == 24);
static_assert(offsetof(vkxCameraConstants, padding) == 28);
static_assert(offsetof(vkxCameraConstants, sensorWidth) == 32);
static_assert(offsetof(vkxCameraConstants, sensorHeight) == 40);
static_assert(offsetof(vkxCameraConstants, spareReal1) == 48);
static_assert(offsetof(vkxCameraConstants, spareReal2) == 56);
