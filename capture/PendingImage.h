#pragma once

#include <QString>
#include <cstdint>

// A still waiting for a video frame.
struct PendingImage {
    std::int32_t framesToWait = 0;
    QString imageFileName;
};
