#pragma once

#include <QMetaType>
#include <cstdint>

// One camera sample as it travels from the tracking worker to the window and
// into the FBX writers. Passed by value between threads.
struct CameraData {
    double x = 0.0; // metres
    double y = 0.0;
    double z = 0.0;
    double yaw = 0.0; // degrees
    double pitch = 0.0;
    double roll = 0.0;
    double focalLength = 0.0; // millimetres
    double focusDistance = 0.0;
    double distortionK1 = 0.0;
    double distortionK2 = 0.0;
    double centerShiftX = 0.0; // millimetres
    double centerShiftY = 0.0;
    std::int32_t timecodeFrames = 0; // frames at the tracking rate
};

// The camera's constants; only the latest record counts.
struct CameraConstants {
    std::uint32_t imageWidth = 0; // pixels
    std::uint32_t imageHeight = 0;
    double sensorWidth = 0.0; // millimetres
    double sensorHeight = 0.0;
};

Q_DECLARE_METATYPE(CameraData)
Q_DECLARE_METATYPE(CameraConstants)
